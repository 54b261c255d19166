/*
 * Draws a panel of text lines with a scroll track on its right and scrolls both by mouse drags.
 * The y axis points up: y is the top edge and y - h the bottom. The text's position lives in
 * content and the grabber's in grabber; mouseMoved changes them and draw reads them. Neither is a
 * child, so each move of the panel has to be passed on to them by hand.
 */
#include "frontend/gui/TextArea.h"

#include "presentation/render/FontRenderer.h"
#include "presentation/render/IRenderer.h"

TextArea::TextArea()
{
    x = 64;
    y = 364;
    w = 160;
    h = 100;
    content = new GUIComponent();
    content->setBounds(x + 1, y - 1, w + 50, h + 50);
    grabber = new GUIComponent();
    grabber->setBounds(x + w - 20, y, 20, 20);
    drawLine = "";
    lines.push_back("Brontavurex notes");
    for (int i = 0; i < 12; ++i)
        lines.push_back("Drag to read further down.");
    // Replaces the height set above with that of the text: 13 lines of 16 plus 17 give 225.
    content->h = lineHeight * lines.size() + 17;
}

TextArea::~TextArea()
{
    delete content;
    delete grabber;
    content = grabber = nullptr;
}

void TextArea::moveBy(float dx, float dy)
{
    if (!visible)
        return;
    x += dx;
    y += dy;
    content->moveBy(dx, dy);
    grabber->moveBy(dx, dy);
    for (GUIComponent* child : children)
        child->moveBy(dx, dy);
}

void TextArea::translate(float dx, float dy)
{
    x += dx;
    y += dy;
    content->translate(dx, dy);
    grabber->translate(dx, dy);
    for (GUIComponent* child : children)
        child->translate(dx, dy);
}

void TextArea::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    r->enableTexturing(false);
    r->colour3ub(255, 255, 255);
    r->drawTexturedQuad(x, y, 0, w - 20, h);
    r->colour3ub(230, 230, 230);
    r->drawTexturedQuad(x + w - 20, y, 0, 20, h);
    drawSunkenBevel(r, x + w - 20, y, 20, h);
    if (hover)
        r->colour3ub(200, 200, 200);
    else
        r->colour3ub(170, 170, 170);
    r->enableTexturing(true);
    r->bindTextureNoClamp("data/gui/grabber.png");
    r->drawTexturedQuad(grabber->x, grabber->y, 0, grabber->w, grabber->h);
    grabber->drawBevel(r);

    // The last 20 pixels of the width belong to the track, so the text is clipped to w - 20. The
    // scissor takes the lower edge, y - h, and must be off again before the bevel and the children
    // are drawn.
    r->setScissorF(x, y - h, w - 20, h);
    r->enableScissor(true);
    r->enableTexturing(true);
    if (FontRenderer* fonts = r->fontRenderer()) {
        fonts->selectFont("vera", 12);
        r->colour3ub(0, 0, 0);
        float left = content->x + 5;
        float lineY = content->y - 17;
        for (const std::string& l : lines) {
            drawLine = l;
            // Lines wholly outside the panel are skipped; the scissor cuts those partly inside.
            if (intersects(left, lineY, w, lineHeight))
                fonts->drawText(left, lineY, drawLine);
            lineY -= lineHeight;
        }
    }
    r->enableScissor(false);
    r->enableTexturing(false);
    drawSunkenBevel(r, x, y, w - 20, h);
    GUIComponent::draw(r);
}

void TextArea::mouseMoved(float dx, float dy)
{
    // The height is a divisor below, so a panel without height does not scroll.
    if (!pressed || h <= 0)
        return;
    // The text moves faster than the mouse by the ratio of the heights: with 225 over 100, a dy of
    // 10 lifts it 22.5 while the grabber sinks 10.
    content->moveBy(0, dy * content->h / h);
    if (content->y < y - 1)
        content->y = y - 1;
    // The text's bottom edge may rise no higher than one pixel under the panel's top.
    if (content->y - content->h > y - 1)
        content->y = y - 1 + content->h;
    grabber->moveBy(0, -dy);
    if (grabber->y > y)
        grabber->y = y;
    if (grabber->y - grabber->h < y - h)
        grabber->y = y - h + grabber->h;
}
