#include "frontend/gui/Scrollbar.h"

#include "frontend/gui/GrabberDrawing.h"
#include "presentation/render/IRenderer.h"

static const float grabberSize = 20;

Scrollbar::Scrollbar()
{
    x = 64;
    y = 364;
    w = 160;
    h = 20;
    grabber = new GUIComponent();
    grabber->setBounds(x + w - grabberSize, y, grabberSize, grabberSize);
}

Scrollbar::~Scrollbar()
{
    delete grabber;
    grabber = nullptr;
}

void Scrollbar::moveBy(float dx, float dy)
{
    if (!visible)
        return;
    x += dx;
    y += dy;
    grabber->moveBy(dx, dy);
    for (GUIComponent* child : children)
        child->moveBy(dx, dy);
}

void Scrollbar::translate(float dx, float dy)
{
    x += dx;
    y += dy;
    grabber->translate(dx, dy);
    for (GUIComponent* child : children)
        child->translate(dx, dy);
}

void Scrollbar::setBounds(float nx, float ny, float nw, float nh)
{
    setPosition(nx, ny);
    setSize(nw, nh);
    grabber->setBounds(x + w - grabberSize, y, grabberSize, grabberSize);
    value = min;
}

void Scrollbar::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    drawGrabberTrack(r, this, grabber, "data/gui/grabber.png");
    GUIComponent::draw(r);
}

void Scrollbar::slideGrabber(float down)
{
    float before = grabber->y;
    grabber->moveBy(0, -down);
    if (grabber->y > y)
        grabber->y = y;
    if (grabber->y - grabberSize < y - h)
        grabber->y = y - h + grabberSize;
    valueFromGrabber();
    if (parent)
        parent->scrollBy(0, before - grabber->y);
}

void Scrollbar::valueFromGrabber()
{
    float travel = h - grabberSize;
    value = (travel > 0 && span != 0) ? min + (y - grabber->y) * span / travel : min;
}

void Scrollbar::mouseMoved(float dx, float dy)
{
    // Relative motion: once stopped at an end the grabber comes back as soon as the mouse does.
    if (pressed)
        slideGrabber(dy);
}

void Scrollbar::onClick(float mx, float my, int button)
{
    if (button == 5)
        slideGrabber(grabberSize);
    else if (button == 4)
        slideGrabber(-grabberSize);
}

void Scrollbar::setRange(float a, float b)
{
    min = a;
    max = b;
    span = b - a;
}

float Scrollbar::getValue()
{
    return value;
}

void Scrollbar::setValue(float v)
{
    float low = span < 0 ? max : min, high = span < 0 ? min : max;
    if (v < low)
        v = low;
    if (v > high)
        v = high;
    float travel = h - grabberSize;
    float top = (span != 0 && travel > 0) ? y - (v - min) * travel / span : y;
    slideGrabber(grabber->y - top);
    value = v;
}
