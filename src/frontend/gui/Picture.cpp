/*
 * Draws one tinted image with an optional bevel over it.
 */
#include "frontend/gui/Picture.h"

#include "core/resources/FileOps.h"
#include "presentation/render/IRenderer.h"

Picture::Picture() : image(toNativePath("data/gui/test.png")), colour(0, 0, 0, 0)
{
    x = 0;
    y = 0;
    w = 32;
    h = 32;
}

Picture::~Picture() {}

void Picture::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    r->enableTexturing(true);
    // The tint is set on the renderer first, as drawImage is not passed a colour.
    r->colour(colour);
    r->drawImage(x, y, 0, w, h, image, additive, clampTexture);
    if (bevel)
        drawBevel(r);
}
