/*
 * Draws one row as a flat background, its text and a separator line, and turns a click into a
 * selection. The row sets only its own flag; its container clears the previous row's flag and
 * passes the news to the list box.
 */
#include "frontend/gui/ListBoxItem.h"

#include "frontend/gui/GUIManager.h"
#include "frontend/gui/ListBoxItemContainer.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/IRenderer.h"
#include "presentation/sound/ISound.h"

ListBoxItem::ListBoxItem()
{
    // Placeholder bounds: a list box replaces them when it takes the row.
    x = 64;
    y = 364;
    w = 160;
    h = 100;
}

ListBoxItem::~ListBoxItem() {}

void ListBoxItem::moveBy(float dx, float dy)
{
    if (visible)
        GUIComponent::moveBy(dx, dy);
}

void ListBoxItem::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    r->enableTexturing(false);
    if (selected)
        r->colour3ub(150, 150, 255);
    else
        r->colour3ub(255, 255, 255);
    r->drawTexturedQuad(x, y, 0, w - 1, h);
    r->enableTexturing(true);
    r->colour3ub(0, 0, 0);
    if (FontRenderer* fonts = r->fontRenderer()) {
        // Text starts 5 pixels in and may be w - 10 wide, so a 140-pixel row has 130 for it and an
        // equal margin on the right.
        fonts->selectFont("vera", 12);
        // A long name stops short of the scroll bar.
        const std::string shown = fitTextStart(fonts, text, w - 10);
        fonts->drawText(x + 5, fonts->centredY(y, h, shown), shown);
    }
    r->enableTexturing(false);
    r->colour3ub(192, 192, 192);
    r->drawLine2DWidth(x, y - 1, x + w, y - 1, 1.0f);
    GUIComponent::draw(r);
}

void ListBoxItem::onClick(float mx, float my, int button)
{
    if (guiSound)
        guiSound->playFile("data/sounds/gui/MouseTick.wav", 0, 100);
    selected = true;
    // A row outside such a container is highlighted, but nobody is told.
    if (ListBoxItemContainer* rows = dynamic_cast<ListBoxItemContainer*>(parent))
        rows->select(this);
}

const std::string& ListBoxItem::getText()
{
    return text;
}

void ListBoxItem::setText(const std::string& t)
{
    text = t;
}

void ListBoxItem::setData(void* d)
{
    data = d;
}

void* ListBoxItem::getData()
{
    return data;
}
