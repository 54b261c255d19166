#include "presentation/hud/Hud.h"

#include <algorithm>
#include <climits>

#include "presentation/hud/HudItem.h"
#include "presentation/render/IRenderer.h"

Hud::Hud() : designWidth(640), designHeight(480), windowWidth(0), windowHeight(0) {}

Hud::~Hud()
{
    for (HudItem* item : items)
        delete item;
    items.clear();
}

int Hud::scaled(int value, int windowSize, int designSize)
{
    if (designSize <= 0)
        return value;
    // Integer arithmetic: w / design as a float is inexact for many window sizes and can
    // land a whole pixel short (design 480 in a 250-pixel window would give 249).
    long long result = static_cast<long long>(value) * windowSize / designSize;
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, result)));
}

void Hud::resize(int w, int h)
{
    windowWidth = w;
    windowHeight = h;
    onResize(w, h);
    for (HudItem* item : items) {
        item->x = scaledX(item->designX);
        item->width = scaledX(item->designWidth);
        item->y = scaledY(item->designY);
        item->height = scaledY(item->designHeight);
    }
}

void Hud::draw(IRenderer* renderer, float dt)
{
    if (!renderer)
        return;
    renderer->begin2D();
    for (HudItem* item : items)
        if (item->visible)
            item->draw(renderer, dt);
    renderer->end2D();
}

void Hud::addItem(HudItem* item)
{
    // A second copy of the pointer would be deleted twice.
    if (!item || std::find(items.begin(), items.end(), item) != items.end())
        return;
    items.push_back(item);
}

void Hud::update(float dt) {}

void Hud::placeItem(HudItem* item, int px, int py)
{
    if (!item)
        return;
    item->x = scaledX(px);
    item->y = scaledY(py);
}

void Hud::onResize(int w, int h) {}
