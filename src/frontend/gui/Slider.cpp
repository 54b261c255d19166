/*
 * Converts between the grabber's horizontal place and the value in both directions: a drag moves
 * the grabber and derives the value, while setValue does the reverse. Both finish in tell, which
 * calls the listener unless notify is off.
 */
#include "frontend/gui/Slider.h"

#include "frontend/gui/GUIManager.h"
#include "frontend/gui/SliderListener.h"
#include "presentation/sound/ISound.h"

Slider::Slider() {}

Slider::~Slider()
{
    listener = nullptr;
}

void Slider::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    drawTrack(r, "data/gui/hgrabber.png");
    GUIComponent::draw(r);
}

void Slider::tell()
{
    if (listener && notify)
        listener->valueChanged(this, value);
}

void Slider::mouseMoved(float dx, float dy)
{
    if (!pressed)
        return;
    // Follows relative motion, so a press away from the grabber does not make it jump there.
    grabber->moveBy(dx, 0);
    if (grabber->x < x)
        grabber->x = x;
    if (grabber->x + grabberSize > x + w)
        grabber->x = x + w - grabberSize;
    // On a track 220 wide with a range of 0 to 20, 50 of the 200 pixels of travel give 5.
    value = valueAt(grabber->x - x, w - grabberSize);
    tell();
}

void Slider::mouseDown(float mx, float my, int button)
{
    if (guiSound)
        guiSound->playFile("data/sounds/gui/MouseTick.wav", 0, 100);
    pressed = true;
}

void Slider::mouseUp(float mx, float my, int button)
{
    if (guiSound)
        guiSound->playFile("data/sounds/gui/MouseSquare.wav", 0, 100);
    if (!pressed)
        return;
    pressed = false;
    // A drag that ends off the slider has already changed the value but counts as no click.
    if (hover && visible)
        GUIComponent::onClick(mx, my, button);
}

void Slider::setValue(float v)
{
    // The listener hears even an unchanged value, so one that calls setValue back must turn notify
    // off first.
    value = clampToRange(v);
    grabber->x = (span != 0) ? x + (value - min) * (w - grabberSize) / span : x;
    tell();
}

void Slider::setNotify(bool n)
{
    notify = n;
}
