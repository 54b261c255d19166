#pragma once

class Slider;

// Told the slider's value after every change while the slider's notify flag is set.
class SliderListener {
public:
    virtual ~SliderListener();
    virtual void valueChanged(Slider* source, float value) = 0;
};
