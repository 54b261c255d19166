/*
 * Picks one of three images from the hover and pressed flags on each draw and stretches it over
 * the button, with children drawn on top.
 */
#include "frontend/gui/ImageButton.h"

#include "core/resources/FileOps.h"
#include "presentation/render/IRenderer.h"

ImageButton::ImageButton()
    : normalImage(toNativePath("data/gui/test.png")),
      overImage(toNativePath("data/gui/testover.png")),
      pressedImage(toNativePath("data/gui/testclicked.png"))
{
}

ImageButton::~ImageButton() {}

void ImageButton::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    r->enableTexturing(true);
    r->colour4ub(255, 255, 255, 255);
    // A press dragged off the button shows the normal image, since pressed counts only under
    // hover.
    const std::string& img = hover ? (pressed ? pressedImage : overImage) : normalImage;
    r->drawImageSimple(x, y, 0, w, h, img);
    GUIComponent::draw(r);
}
