/*
 * Draws a HUD picture in the item's colour and, when glow is on, stacks additive copies of a
 * second picture over the same box. Each copy uses the colour reduced to bytes, with an alpha that
 * changes by a fixed step.
 */
#include "presentation/hud/ImageHudItem.h"

#include <cmath>

#include "presentation/render/IRenderer.h"

// Truncated toward zero, low eight bits kept, as every colour channel becomes a byte.
static int channelBits(float value)
{
    // Converting NaN or infinity to int is undefined, so such a channel counts as 0.
    if (!std::isfinite(value))
        return 0;
    // For example 300.7 becomes 44, and -1.5 is cut to -1 and then wraps to 255.
    double wrapped = std::fmod(std::trunc(static_cast<double>(value)), 256.0);
    if (wrapped < 0)
        wrapped += 256.0;
    return static_cast<int>(wrapped);
}

ImageHudItem::ImageHudItem()
    : clamp(false), additive(false), glow(false), glowLayers(1), glowAlphaStep(0)
{
}

ImageHudItem::~ImageHudItem() {}

void ImageHudItem::draw(IRenderer* renderer, float dt)
{
    if (!renderer)
        return;
    float fx = static_cast<float>(x), fy = static_cast<float>(y);
    float fw = static_cast<float>(width), fh = static_cast<float>(height);
    renderer->colour(colour);
    renderer->drawImage(fx, fy, 0, fw, fh, imagePath, additive, clamp);
    if (!glow)
        return;

    int r = channelBits(colour.r), g = channelBits(colour.g), b = channelBits(colour.b);
    // The wide type keeps the subtraction below from overflowing even for an extreme step.
    long long a = channelBits(colour.a);
    // Starting at alpha 255 with a step of 100, four layers use 255, 155, 55 and 0.
    for (int layer = 0; layer < glowLayers; ++layer) {
        renderer->colour4ub(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                            static_cast<unsigned char>(b), static_cast<unsigned char>(a));
        renderer->drawImage(fx, fy, 0, fw, fh, glowImagePath, true, clamp);
        // Held within a byte: wrapping below 0 would make a later layer brighter, not fainter.
        a -= static_cast<long long>(glowAlphaStep);
        if (a < 0)
            a = 0;
        else if (a > 255)
            a = 255;
    }
}

void ImageHudItem::setImage(const std::string& name, const std::string& extension)
{
    imagePath = name + extension;
    glowImagePath = name + "_glow" + extension;
}
