/*
 * Keeps a sky rectangle's corner colours drifting back and forth between two bounds; corner i
 * pairs with velocity entry i, and surplus entries in the longer list are skipped.
 */
#include "presentation/fx/SkyQuad.h"

#include <cstddef>

SkyQuad::SkyQuad()
    : glow(false), glowSteps(0), textured(false), clampTexture(false), minColour(0, 0, 0, 0), maxColour(0, 0, 0, 0),
      blendStyle(1)
{
}

SkyQuad::~SkyQuad() = default;

namespace {

void bounce(float& value, float& velocity, float low, float high)
{
    // The overshoot is dropped, not reflected: with high 1, a value of 1.05 moving at 0.5 becomes
    // 1 moving at -0.5.
    if (value > high) {
        value = high;
        velocity = -velocity;
    } else if (value < low) {
        value = low;
        velocity = -velocity;
    }
}

} // namespace

void SkyQuad::stepColours(float dt, float alphaFactor)
{
    for (std::size_t i = 0; i < vertices.size() && i < colours.size(); ++i) {
        Vertex& c = *vertices[i];
        RGBAColour& v = *colours[i];
        c.r += v.r * dt;
        c.g += v.g * dt;
        c.b += v.b * dt;
        c.a += v.a * dt * alphaFactor;
        bounce(c.r, v.r, minColour.r, maxColour.r);
        bounce(c.g, v.g, minColour.g, maxColour.g);
        bounce(c.b, v.b, minColour.b, maxColour.b);
        bounce(c.a, v.a, minColour.a, maxColour.a);
    }
}
