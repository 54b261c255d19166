#pragma once
#include <string>

#include "presentation/hud/HudItem.h"

// A picture stretched over the item's box, its top-left corner at the item's position,
// optionally followed by layers of a glow picture that fade by a fixed alpha step each.
class ImageHudItem : public HudItem {
public:
    ImageHudItem();
    ~ImageHudItem() override;

    void draw(IRenderer* renderer, float dt) override;
    // name + extension, and name + "_glow" + extension for the glow picture.
    virtual void setImage(const std::string& name, const std::string& extension);

    std::string imagePath;
    std::string glowImagePath;
    bool clamp;
    bool additive;
    bool glow;
    int glowLayers;
    // Subtracted from the alpha after each glow layer.
    int glowAlphaStep;
};
