#pragma once
#include "frontend/gui/Frame.h"

class Button;
class Label;
class Slider;
class SliderLabelListener;
class SoundListener;

// "Sound Options": sound volume, music volume and buffer size, set by "Apply".
class SoundMenu : public Frame {
public:
    SoundMenu();
    ~SoundMenu() override;

    // The sliders and the device line show the sound system's current settings.
    void onShow() override;
    // Sets the volume and reopens the device at 22050 Hz, stereo, with the chosen buffer.
    virtual void apply();

    Button* applyButton = nullptr;
    Label* soundCaption = nullptr;
    Slider* soundSlider = nullptr;
    Label* soundValueLabel = nullptr;
    Label* musicCaption = nullptr;
    // Sets nothing.
    Slider* musicSlider = nullptr;
    Label* musicValueLabel = nullptr;
    Label* bufferCaption = nullptr;
    Slider* bufferSlider = nullptr;
    Label* bufferValueLabel = nullptr;
    // The device as it runs now: frequency, channels and buffer.
    Label* deviceLabel = nullptr;
    // Owned.
    SoundListener* listener = nullptr;
    SliderLabelListener* soundValueListener = nullptr;
    SliderLabelListener* musicValueListener = nullptr;
    SliderLabelListener* bufferValueListener = nullptr;
};
