/*
 * Turns wheel notches, drags and setValue calls into one movement, slideGrabber, which clamps the
 * grabber, works out the value and reports the travel to the parent. y is the top edge and grows
 * upwards, so moving down subtracts.
 */
#include "frontend/gui/Scrollbar.h"

#include "frontend/gui/ScrolledView.h"

Scrollbar::Scrollbar() {}

Scrollbar::~Scrollbar() {}

void Scrollbar::setBounds(float nx, float ny, float nw, float nh)
{
    setPosition(nx, ny);
    setSize(nw, nh);
    grabber->setBounds(x + w - grabberSize, y, grabberSize, grabberSize);
    // The parent is not told of this reset; it has to place its contents itself.
    value = min;
}

void Scrollbar::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    drawTrack(r, "data/gui/grabber.png");
    GUIComponent::draw(r);
}

void Scrollbar::slideGrabber(float down)
{
    float before = grabber->y;
    grabber->moveBy(0, -down);
    if (grabber->y > y)
        grabber->y = y;
    // In a bar 100 high the grabber's top stops 80 below the bar's top, where the value is max.
    if (grabber->y - grabberSize < y - h)
        grabber->y = y - h + grabberSize;
    value = valueAt(y - grabber->y, h - grabberSize);
    // Reports the travel left after clamping, so a push against an end reports 0.
    if (parent)
        parent->scrollBy(0, before - grabber->y);
}

void Scrollbar::mouseMoved(float dx, float dy)
{
    // Relative motion: once stopped at an end the grabber comes back as soon as the mouse does.
    if (pressed)
        slideGrabber(dy);
}

void Scrollbar::onClick(float mx, float my, int button)
{
    float step = grabberSize;
    if (ScrolledView* view = dynamic_cast<ScrolledView*>(parent))
        step = view->notchTravel();
    if (button == 5)
        slideGrabber(step);
    else if (button == 4)
        slideGrabber(-step);
}

void Scrollbar::setValue(float v)
{
    v = clampToRange(v);
    float travel = h - grabberSize;
    // With a range of 0 to 20 and a height of 100, the value 5 puts the grabber 20 pixels down.
    float top = (span != 0 && travel > 0) ? y - (v - min) * travel / span : y;
    slideGrabber(grabber->y - top);
    // Set again because slideGrabber works the value out from pixels, which may round it.
    value = v;
}
