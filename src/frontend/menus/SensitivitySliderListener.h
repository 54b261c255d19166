#pragma once
#include "frontend/gui/SliderLabelListener.h"

// Shows the mouse-sensitivity slider's value and sets the variable "sensitivity" to it.
class SensitivitySliderListener : public SliderLabelListener {
public:
    explicit SensitivitySliderListener(Label* label);
    ~SensitivitySliderListener() override;
    void valueChanged(Slider* source, float value) override;

    // Cleared while the menu puts the variable's own value on the slider.
    bool drivesVariable = true;
};
