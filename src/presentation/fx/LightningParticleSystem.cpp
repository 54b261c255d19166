/*
 * Builds a bolt as a chain of short particles and draws each as a flat beam. refill walks from one
 * end towards the other and emits one particle per segment, onParticleSpawned gives each an image
 * number, and draw turns that number into one of three textures. The first texture belongs to the
 * base class and the other two are bound here.
 */
#include "presentation/fx/LightningParticleSystem.h"

#include <cmath>

#include "core/util/Random.h"
#include "presentation/fx/Particle.h"
#include "presentation/fx/ParticleKindDrawing.h"
#include "presentation/render/IRenderer.h"

// -1, 0 or 1: how far the next kink drifts sideways.
static float jitter()
{
    return static_cast<float>(randomInt15() % 3 - 1);
}

LightningParticleSystem::LightningParticleSystem(IRenderer* renderer)
    : ParticleSystem(renderer), imageId2(0), imageId3(0)
{
    // The bolt's particles come from refill, a whole bolt at a time, and not from a steady flow.
    flowDisabled = true;
    refillWhenEmpty = true;
    bindExtraImages();
}

LightningParticleSystem::~LightningParticleSystem() = default;

void LightningParticleSystem::bindExtraImages()
{
    imageId2 = bindImage(renderer, "data/particles/lightning2.png");
    imageId3 = bindImage(renderer, "data/particles/lightning3.png");
}

void LightningParticleSystem::refill(const Vector& from, const Vector& to)
{
    Vector d = to - from;
    float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Equal points give no bolt; a length that is not finite would never be walked.
    if (!(len > 0) || !std::isfinite(len))
        return;
    // Now d is one segment long and points at the far end.
    d = d * (segmentLength / len);

    Vector a(from.x, from.y, from.z);
    Vector b = from + d;
    b.x += jitter();
    b.y += jitter();
    double walked = 0;
    // A length of 100 gives four segments, starting at 0, 32, 64 and 96. The last keeps its full
    // length, so the bolt ends near 128 and not exactly on the far point.
    while (len > walked) {
        // Segments beyond a full pool would be dropped anyway.
        if (aliveCount >= maxParticles)
            break;
        emit(a, b, 1);
        // The next segment starts at the kinked end of this one, which keeps the bolt joined.
        // Kinks therefore add up along the way; z gets none and follows the straight line.
        a = b;
        b = b + d;
        b.x += jitter();
        walked += segmentLength;
        b.y += jitter();
    }
}

void LightningParticleSystem::onParticleSpawned(Particle* particle)
{
    // Gives 1 to 3, the values draw chooses by; 3 falls to its last branch.
    particle->variant = randomInt15() % 3 + 1;
    particle->immortal = false;
}

void LightningParticleSystem::draw()
{
    if (!renderer)
        return;
    applyParticleBlend(renderer, params);
    for (int i = 0; i < aliveCount; ++i) {
        Particle* p = pool[i];
        Vector end;
        if (!flatBeamEnd(*p, end))
            continue;
        if (p->variant == 1)
            renderer->bindTextureId(textureId);
        else if (p->variant == 2)
            renderer->bindTextureId(imageId2);
        else
            renderer->bindTextureId(imageId3);
        applyParticleColour(renderer, *p);
        // Lifts the beam slightly off the plane of its particle.
        float z = p->position.z + 0.2f;
        renderer->drawBeam(p->position, end, z, halfWidth, true, false);
        // The second pass over the same place makes the bolt stronger, brighter still when
        // blending adds.
        renderer->drawBeam(p->position, end, z, halfWidth, true, false);
    }
}

void LightningParticleSystem::reloadTexture(IRenderer* target)
{
    ParticleSystem::reloadTexture(target);
    bindExtraImages();
}
