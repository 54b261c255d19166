#pragma once
#include <vector>

class HudItem;
class IRenderer;

// A container of HUD items laid out in design coordinates (640 x 480 unless a subclass sets
// another size) and scaled to the window: x by window width / design width, y by window
// height / design height, each value truncated toward zero on its own.
class Hud {
public:
    Hud();
    virtual ~Hud();
    Hud(const Hud&) = delete;
    Hud& operator=(const Hud&) = delete;

    // Remembers the window size, calls onResize, then rescales every item, hidden ones too.
    virtual void resize(int w, int h);
    // Every visible item in insertion order, in 2-D mode.
    virtual void draw(IRenderer* renderer, float dt);
    // Takes ownership. Null and an item already held are ignored.
    virtual void addItem(HudItem* item);
    virtual void update(float dt);
    // Moves the item at once to the scaled design point (x, y); its design position and
    // size stay as they were.
    virtual void placeItem(HudItem* item, int x, int y);
    virtual void onResize(int w, int h);

    // truncate(value * windowSize / designSize), exact in integers; a design size that is
    // not positive leaves the value unscaled.
    static int scaled(int value, int windowSize, int designSize);
    int scaledX(int designValue) const { return scaled(designValue, windowWidth, designWidth); }
    int scaledY(int designValue) const { return scaled(designValue, windowHeight, designHeight); }

    std::vector<HudItem*> items;
    int designWidth, designHeight;
    int windowWidth, windowHeight;
};
