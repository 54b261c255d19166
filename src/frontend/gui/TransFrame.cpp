/*
 * Draws an optional filled rectangle and bevel, then the children on top of them.
 */
#include "frontend/gui/TransFrame.h"

#include "presentation/render/IRenderer.h"

TransFrame::TransFrame() : colour(70, 120, 175, 255)
{
    x = 64;
    y = 364;
    w = 200;
    h = 200;
}

TransFrame::~TransFrame() {}

void TransFrame::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    r->enableBlend(false);
    if (textured) {
        r->enableTexturing(true);
        r->bindTextureNoClamp(image);
    } else {
        r->enableTexturing(false);
    }
    if (filled) {
        // Blending was switched off above, so an opaque colour, alpha 255, covers what lies behind
        // it.
        if (colour.a < 255)
            r->enableBlend(true);
        r->colour(colour);
        r->drawTexturedQuad(x, y, 0, w, h);
    }
    if (bevel)
        drawBevel(r);
    // Restored for the children, since an untextured frame turned it off.
    r->enableTexturing(true);
    GUIComponent::draw(r);
}
