/*
 * Links the bar's travel to the position of the taller contents. The bar calls scrollBy with the
 * pixels its grabber went, and scrollRatio converts them to contents pixels. A subclass must call
 * adopt before anything else here runs, because the bar and contents are used without a null
 * check.
 */
#include "frontend/gui/ScrolledView.h"

#include <algorithm>

#include "frontend/gui/Scrollbar.h"
#include "presentation/render/IRenderer.h"

ScrolledView::ScrolledView()
{
    x = 64;
    y = 364;
    w = 160;
    h = 100;
}

ScrolledView::~ScrolledView() {}

void ScrolledView::adopt(GUIComponent* scrolled)
{
    contents = scrolled;
    scrollbar = new Scrollbar();
    addChildAtPosition(contents);
    addChildAtPosition(scrollbar);
}

void ScrolledView::placeParts(float contentsHeight)
{
    // The bar returns to its top without calling scrollBy, so the contents must be put at the top
    // here too.
    scrollbar->setBounds(x + w - 20, y, 20, h);
    contents->setBounds(x, y, w - 20, contentsHeight);
}

void ScrolledView::moveBy(float dx, float dy)
{
    if (visible)
        GUIComponent::moveBy(dx, dy);
}

void ScrolledView::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    r->enableTexturing(false);
    r->colour3ub(255, 255, 255);
    r->drawTexturedQuad(x, y, 0, w, h);
    // The clip rectangle starts at the bottom edge, since y is the top.
    r->setScissorF(x, y - h, w, h);
    r->enableScissor(true);
    GUIComponent::draw(r);
    r->enableScissor(false);
    r->enableTexturing(false);
    drawSunkenBevel(r, x, y, w, h);
}

void ScrolledView::onClick(float mx, float my, int button)
{
    if (button == 4 || button == 5)
        scrollbar->onClick(mx, my, button);
}

namespace {

// A row of a list and a line of a text are both this high.
const float rowHeight = 20;

} // namespace

float ScrolledView::scrollRatio()
{
    if (h <= 0)
        return 0;
    float ratio = contents->h / h;
    const float travel = h - Scrollbar::grabberSize;
    // For 300 rows in a 300-pixel view the heights give 20, but 280 pixels of travel must cover
    // 5700, so the ratio becomes about 20.36.
    if (travel > 0)
        ratio = std::max(ratio, (contents->h - h) / travel);
    return ratio;
}

float ScrolledView::notchTravel()
{
    const float ratio = scrollRatio();
    const float most = h - rowHeight;
    // Empty contents give a ratio of 0, which must not reach the division.
    if (ratio <= 0 || most <= 0)
        return Scrollbar::grabberSize;
    // At that ratio a notch is about 13.75 pixels, moving the contents 280, or 14 of the 15 rows
    // in view.
    return std::min(Scrollbar::grabberSize, most / ratio);
}

void ScrolledView::scrollBy(float dx, float dy)
{
    if (h <= 0)
        return;
    float top = contents->y + dy * scrollRatio();
    float lowest = y - 1;
    float highest = lowest + contents->h;
    if (top < lowest)
        top = lowest;
    if (top > highest)
        top = highest;
    // The rows move with their container, so they never part from it at the ends.
    contents->moveBy(0, top - contents->y);
}
