#include "frontend/menus/SoundMenu.h"

#include <algorithm>
#include <string>

#include "frontend/gui/Button.h"
#include "frontend/gui/GUIEnvironment.h"
#include "frontend/gui/IGUIFactory.h"
#include "frontend/gui/Label.h"
#include "frontend/gui/Slider.h"
#include "frontend/gui/SliderLabelListener.h"
#include "frontend/menus/MenuWidgets.h"
#include "frontend/menus/SoundListener.h"
#include "presentation/sound/ISound.h"

namespace {

const float bufferSliderEnd = 4096;

Slider* addSlider(GUIComponent* parent, float y, float max, float value)
{
    Slider* slider = menuFactory().createSlider();
    if (!slider)
        slider = new Slider();
    slider->setBounds(130, y, 170, 20);
    parent->addChild(slider);
    slider->setRange(0, max);
    slider->setValue(value);
    return slider;
}

} // namespace

SoundMenu::SoundMenu()
{
    setTitle("Sound Options");
    listener = new SoundListener();

    soundCaption = addMenuLabel(this, "Sound volume:", 20, 40, 100, 20);
    soundSlider = addSlider(this, 40, 128, 0);
    soundValueLabel = addMenuLabel(this, "", 310, 40, 50, 20);

    musicCaption = addMenuLabel(this, "Music volume:", 20, 70, 100, 20);
    musicSlider = addSlider(this, 70, 128, 0);
    musicValueLabel = addMenuLabel(this, "", 310, 70, 50, 20);

    bufferCaption = addMenuLabel(this, "Buffer (kb):", 20, 100, 100, 20);
    bufferSlider = addSlider(this, 100, bufferSliderEnd, 1024);
    bufferValueLabel = addMenuLabel(this, "", 310, 100, 50, 20);

    deviceLabel = addMenuLabel(this, "", 20, 140, 310, 20);

    applyButton = addMenuButton(this, "Apply", "apply", listener, 90, 200, 170, 30);
    applyButton->clickSound = "data/sounds/gui/SineHear.wav";

    soundValueListener = new SliderLabelListener(soundValueLabel, 0);
    soundSlider->listener = soundValueListener;
    musicValueListener = new SliderLabelListener(musicValueLabel, 0);
    musicSlider->listener = musicValueListener;
    bufferValueListener = new SliderLabelListener(bufferValueLabel, 0);
    bufferSlider->listener = bufferValueListener;

    SoundMenu::onShow();
}

SoundMenu::~SoundMenu()
{
    // The sliders go with the children after this; they must not call a deleted listener.
    soundSlider->listener = nullptr;
    musicSlider->listener = nullptr;
    bufferSlider->listener = nullptr;
    delete listener;
    delete soundValueListener;
    delete musicValueListener;
    delete bufferValueListener;
}

void SoundMenu::onShow()
{
    ISound* sound = guiGameSound();
    if (!sound)
        return;
    int volume = 0, music = 0, frequency = 0, channels = 0, buffer = 0;
    sound->getSettings(volume, music, frequency, channels, buffer);
    soundSlider->setValue(static_cast<float>(volume));
    // The config may open the device with a buffer past the slider's end: held there, an
    // "Apply" for the volume alone shrank the player's buffer to 4096, and the exit wrote that.
    bufferSlider->setRange(0, std::max(bufferSliderEnd, static_cast<float>(buffer)));
    bufferSlider->setValue(static_cast<float>(buffer));
    deviceLabel->text = "Device: " + std::to_string(frequency) + " Hz, " + std::to_string(channels) +
                        " channels, buffer " + std::to_string(buffer);
}

void SoundMenu::apply()
{
    ISound* sound = guiGameSound();
    if (!sound)
        return;
    sound->setVolume(static_cast<int>(soundSlider->value));
    // The panel offers no frequency or channel count: the device keeps those it runs with (as
    // the config chose them), or the usual 22050 Hz stereo when the sound system has none yet.
    int volume = 0, music = 0, frequency = 0, channels = 0, buffer = 0;
    sound->getSettings(volume, music, frequency, channels, buffer);
    if (frequency <= 0)
        frequency = 22050;
    if (channels <= 0)
        channels = 2;
    sound->reopen(frequency, channels, static_cast<int>(bufferSlider->value));
    onShow();
}
