/*
 * Draws every live particle that has a usable beam end as one textured beam, with texture and
 * blending set once for the whole pool and only the colour set per particle.
 */
#include "presentation/fx/TracerParticleSystem.h"

#include "presentation/fx/Particle.h"
#include "presentation/fx/ParticleKindDrawing.h"
#include "presentation/render/IRenderer.h"

TracerParticleSystem::TracerParticleSystem(IRenderer* renderer) : ParticleSystem(renderer)
{
    flowDisabled = true;
    refillWhenEmpty = true;
}

TracerParticleSystem::~TracerParticleSystem() = default;

void TracerParticleSystem::refill(const Vector& from, const Vector& to)
{
    emit(from, to, 1);
}

void TracerParticleSystem::draw()
{
    if (!renderer)
        return;
    renderer->bindTextureId(textureId);
    applyParticleBlend(renderer, params);
    renderer->enableBlend(true);
    renderer->enableTexturing(true);
    for (int i = 0; i < aliveCount; ++i) {
        Particle* p = pool[i];
        Vector end;
        // A particle for which no end comes back is skipped, since the end point could not be
        // relied on.
        if (!flatBeamEnd(*p, end))
            continue;
        applyParticleColour(renderer, *p);
        renderer->drawBeam(p->position, end, p->position.z + 0.2f, p->width, true, false);
    }
}
