/*
 * Draws every alive particle as a tiled beam between its position and its beam end. Flow is off,
 * so beams come from bursts and from refill, which emits a single one when the pool has run empty.
 */
#include "presentation/fx/RailParticleSystem.h"

#include "presentation/fx/Particle.h"
#include "presentation/fx/ParticleKindDrawing.h"
#include "presentation/render/IRenderer.h"

RailParticleSystem::RailParticleSystem(IRenderer* renderer) : ParticleSystem(renderer)
{
    flowDisabled = true;
    refillWhenEmpty = true;
}

RailParticleSystem::~RailParticleSystem() = default;

void RailParticleSystem::refill(const Vector& from, const Vector& to)
{
    emit(from, to, 1);
}

void RailParticleSystem::draw()
{
    if (!renderer)
        return;
    // Image and blending are the same for all beams and are set once; colour differs by particle
    // and is set in the loop.
    renderer->bindTextureId(textureId);
    applyParticleBlend(renderer, params);
    renderer->enableBlend(true);
    renderer->enableTexturing(true);
    for (int i = 0; i < aliveCount; ++i) {
        Particle* p = pool[i];
        Vector end;
        if (!flatBeamEnd(*p, end))
            continue;
        applyParticleColour(renderer, *p);
        renderer->drawTiledBeam(p->position, end, p->position.z + 0.2f, p->width, tileLength, true, false);
    }
}
