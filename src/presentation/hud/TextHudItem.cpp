/*
 * Draws one string at the item's window position through the renderer's font object, and draws
 * nothing when either is absent. The setters only store values, which the next draw picks up.
 */
#include "presentation/hud/TextHudItem.h"

#include "presentation/render/FontRenderer.h"
#include "presentation/render/IRenderer.h"

TextHudItem::TextHudItem() : fontSize(12), fontName("vera"), shadow(false) {}

TextHudItem::~TextHudItem() {}

void TextHudItem::draw(IRenderer* renderer, float dt)
{
    if (!renderer)
        return;
    FontRenderer* fonts = renderer->fontRenderer();
    if (!fonts)
        return;
    renderer->enableTexturing(true);
    renderer->colour(colour);
    // Selected on every draw because the font object is shared and other text may have left a
    // different font active.
    fonts->selectFont(fontName, fontSize);
    if (shadow)
        fonts->drawShadowText(static_cast<float>(x), static_cast<float>(y), text);
    else
        fonts->drawText(static_cast<float>(x), static_cast<float>(y), text);
}

void TextHudItem::setText(const std::string& s)
{
    text = s;
}

void TextHudItem::setFont(const std::string& name, int size)
{
    fontName = name;
    fontSize = size;
}
