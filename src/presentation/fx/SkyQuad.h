#pragma once
#include <string>

#include "core/util/Quad.h"
#include "core/util/RGBAColour.h"

// One rectangle of a sky. The corners (top-left, top-right, bottom-right, bottom-left) hold the
// current colours; the quad's colour list holds each corner's colour change per second.
class SkyQuad : public Quad {
public:
    SkyQuad();
    ~SkyQuad() override;

    // One pass of the colour cycling: red, green and blue move by velocity x dt, alpha by
    // velocity x dt x alphaFactor; a channel that leaves [minColour, maxColour] is put on the
    // bound and its velocity turns round.
    void stepColours(float dt, float alphaFactor);

    bool glow;
    int glowSteps;
    bool textured;
    bool clampTexture;
    std::string texture;
    RGBAColour minColour;
    RGBAColour maxColour;
    // 1 draws the quad additively.
    int blendStyle;
};
