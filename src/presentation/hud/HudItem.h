#pragma once
#include "core/util/RGBAColour.h"

class IRenderer;

// One on-screen status item. The design values are what the owner lays out; the Hud turns
// them into the window-pixel values that drawing uses.
class HudItem {
public:
    HudItem();
    virtual ~HudItem();

    // Design size and position; the window values follow at the Hud's next resize.
    virtual void setSize(int w, int h);
    virtual void setPosition(int x, int y);
    virtual void draw(IRenderer* renderer, float dt);
    virtual void setColourFrom(const RGBAColour& c);
    // Channels 0..255.
    virtual void setColour(int r, int g, int b, int a);

    int designWidth, designHeight;
    // Top-left corner for images, pen position for texts.
    int designX, designY;
    int width, height;
    int x, y;
    bool visible;
    RGBAColour colour;
};
