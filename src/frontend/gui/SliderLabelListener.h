#pragma once
#include "frontend/gui/SliderListener.h"

class Label;

// Writes the value, cut to `decimals` digits after the dot, into a label beside the slider.
class SliderLabelListener : public SliderListener {
public:
    explicit SliderLabelListener(Label* label, int decimals = 3);
    ~SliderLabelListener() override;
    void valueChanged(Slider* source, float value) override;

    // Not owned.
    Label* label = nullptr;
    int decimals = 3;
};
