/*
 * Holds a track with a grabber and turns distances along it into values. The grabber is kept
 * outside the child list, so it is moved, drawn and deleted here by hand. The range may run
 * downwards: clampToRange orders its ends, and valueAt follows the sign of span.
 */
#include "frontend/gui/GrabberTrack.h"

#include "presentation/render/IRenderer.h"

GrabberTrack::GrabberTrack()
{
    x = 64;
    y = 364;
    w = 160;
    h = 20;
    grabber = new GUIComponent();
    grabber->setBounds(x + w - grabberSize, y, grabberSize, grabberSize);
}

GrabberTrack::~GrabberTrack()
{
    delete grabber;
    grabber = nullptr;
}

void GrabberTrack::moveBy(float dx, float dy)
{
    // A hidden track stays put in a drag, but translate still moves it with setPosition.
    if (!visible)
        return;
    x += dx;
    y += dy;
    grabber->moveBy(dx, dy);
    for (GUIComponent* child : children)
        child->moveBy(dx, dy);
}

void GrabberTrack::translate(float dx, float dy)
{
    x += dx;
    y += dy;
    grabber->translate(dx, dy);
    for (GUIComponent* child : children)
        child->translate(dx, dy);
}

void GrabberTrack::setRange(float a, float b)
{
    min = a;
    max = b;
    span = b - a;
}

float GrabberTrack::getValue()
{
    return value;
}

float GrabberTrack::clampToRange(float v) const
{
    // From 100 down to 0, span is -100, so low is 0 and high is 100.
    float low = span < 0 ? max : min, high = span < 0 ? min : max;
    if (v < low)
        v = low;
    if (v > high)
        v = high;
    return v;
}

float GrabberTrack::valueAt(float along, float travel) const
{
    // A distance of 30 in a travel of 120 over 0 to 100 gives 25. Without travel or span the
    // result is min; nothing is clamped here.
    return (travel > 0 && span != 0) ? min + along * span / travel : min;
}

void GrabberTrack::drawTrack(IRenderer* r, const std::string& grabberImage)
{
    r->enableTexturing(false);
    r->colour3ub(255, 255, 255);
    r->drawTexturedQuad(x, y, 0, w, h);
    if (hover)
        r->colour3ub(200, 200, 200);
    else
        r->colour3ub(170, 170, 170);
    r->enableTexturing(true);
    r->bindTextureNoClamp(grabberImage);
    r->drawTexturedQuad(grabber->x, grabber->y, 0, grabber->w, grabber->h);
    grabber->drawBevel(r);
    drawSunkenBevel(r, x, y, w, h);
}
