#include "presentation/fx/OverlayEffect.h"

#include "presentation/render/IRenderer.h"

OverlayEffect::OverlayEffect()
    : alive(true), duration(0), elapsed(0), colour(0, 0, 0, 0), colourVelocity(0, 0, 0, 0), additive(false),
      textured(false), in2D(true), depth(0)
{
}

OverlayEffect::~OverlayEffect() {}

void OverlayEffect::draw(IRenderer* renderer, float dt)
{
    elapsed += dt;
    // Written so that a time that is not a number ends the overlay instead of keeping it
    // over the screen for good.
    if (!(elapsed <= duration)) {
        alive = false;
        return;
    }
    update(dt);
    if (!renderer)
        return;

    float w = static_cast<float>(renderer->width());
    float h = static_cast<float>(renderer->height());
    if (in2D)
        renderer->begin2D();
    if (textured) {
        renderer->enableTexturing(true);
        renderer->bindTextureNoClamp(texture);
    } else {
        renderer->enableTexturing(false);
    }
    renderer->enableBlend(true);
    if (additive)
        renderer->blendAdditive();
    else
        renderer->blendAlpha();
    renderer->colour(colour);
    renderer->drawTexturedQuad(0, h, depth, w, h);
    if (in2D)
        renderer->end2D();
}

static float stepChannel(float value, float velocity, float dt)
{
    float next = value + velocity * dt;
    // An infinite rate over no time gives no number: the channel keeps its value.
    if (next != next)
        return value;
    if (next < 0)
        return 0;
    if (next > 255)
        return 255;
    return next;
}

void OverlayEffect::update(float dt)
{
    colour.r = stepChannel(colour.r, colourVelocity.r, dt);
    colour.g = stepChannel(colour.g, colourVelocity.g, dt);
    colour.b = stepChannel(colour.b, colourVelocity.b, dt);
    colour.a = stepChannel(colour.a, colourVelocity.a, dt);
}
