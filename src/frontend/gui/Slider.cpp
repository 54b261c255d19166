#include "frontend/gui/Slider.h"

#include "frontend/gui/GUIManager.h"
#include "frontend/gui/GrabberDrawing.h"
#include "frontend/gui/SliderListener.h"
#include "presentation/render/IRenderer.h"
#include "presentation/sound/ISound.h"

static const float grabberSize = 20;

Slider::Slider()
{
    x = 64;
    y = 364;
    w = 160;
    h = 20;
    grabber = new GUIComponent();
    grabber->setBounds(x + w - grabberSize, y, grabberSize, grabberSize);
}

Slider::~Slider()
{
    delete grabber;
    grabber = nullptr;
    listener = nullptr;
}

void Slider::moveBy(float dx, float dy)
{
    if (!visible)
        return;
    x += dx;
    y += dy;
    grabber->moveBy(dx, dy);
    for (GUIComponent* child : children)
        child->moveBy(dx, dy);
}

void Slider::translate(float dx, float dy)
{
    x += dx;
    y += dy;
    grabber->translate(dx, dy);
    for (GUIComponent* child : children)
        child->translate(dx, dy);
}

void Slider::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    drawGrabberTrack(r, this, grabber, "data/gui/hgrabber.png");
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
    grabber->moveBy(dx, 0);
    if (grabber->x < x)
        grabber->x = x;
    if (grabber->x + grabberSize > x + w)
        grabber->x = x + w - grabberSize;
    float travel = w - grabberSize;
    // An empty range, or a track no wider than the grabber, has only its minimum.
    value = (travel > 0 && span != 0) ? min + (grabber->x - x) * span / travel : min;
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
    if (hover && visible)
        GUIComponent::onClick(mx, my, button);
}

void Slider::setRange(float a, float b)
{
    min = a;
    max = b;
    span = b - a;
}

float Slider::getValue()
{
    return value;
}

void Slider::setValue(float v)
{
    float low = span < 0 ? max : min, high = span < 0 ? min : max;
    if (v < low)
        v = low;
    if (v > high)
        v = high;
    value = v;
    float travel = w - grabberSize;
    grabber->x = (span != 0) ? x + (value - min) * travel / span : x;
    tell();
}

void Slider::setNotify(bool n)
{
    notify = n;
}
