/*
 * Keeps the layout and colour of a HUD item; the base draws nothing, so output is left to
 * subclasses.
 */
#include "presentation/hud/HudItem.h"

// Box and colour start at zero, alpha included, so an owner that sets neither gets an empty item.
HudItem::HudItem()
    : designWidth(0), designHeight(0), designX(0), designY(0), width(0), height(0), x(0), y(0), visible(true),
      colour(0, 0, 0, 0)
{
}

HudItem::~HudItem() {}

void HudItem::setSize(int w, int h)
{
    designWidth = w;
    designHeight = h;
}

void HudItem::setPosition(int px, int py)
{
    designX = px;
    designY = py;
}

void HudItem::draw(IRenderer* renderer, float dt) {}

void HudItem::setColourFrom(const RGBAColour& c)
{
    colour.set(c);
}

void HudItem::setColour(int r, int g, int b, int a)
{
    colour.setRGBA(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
}
