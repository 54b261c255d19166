/*
 * Gives the particle kinds one shared way to choose blending, set a colour and find a beam's flat
 * end, so they look alike.
 */
#include "presentation/fx/ParticleKindDrawing.h"

#include "core/util/Vector.h"
#include "presentation/fx/Particle.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/render/IRenderer.h"

void applyParticleBlend(IRenderer* renderer, const ParticleSystemParams* params)
{
    // Without parameters the particle is drawn additively.
    if (params && params->blendMode == 2)
        renderer->blendAlpha();
    else
        renderer->blendAdditive();
}

void applyParticleColour(IRenderer* renderer, const Particle& particle)
{
    renderer->colour4ub(colourChannelByte(particle.colour.r), colourChannelByte(particle.colour.g),
                        colourChannelByte(particle.colour.b), colourChannelByte(particle.colour.a));
}

bool flatBeamEnd(const Particle& particle, Vector& end)
{
    const Vector& start = particle.position;
    float dx = particle.target.x - start.x;
    float dy = particle.target.y - start.y;
    // Below this the renderer's unit vector across the beam loses all precision.
    const float minLengthSquared = 1e-8f;
    // The limit equals a length of 0.0001 across the plane. The negated test also turns away
    // coordinates that are not numbers, and end is then left as it was.
    if (!(dx * dx + dy * dy >= minLengthSquared))
        return false;
    end.setXYZ(particle.target.x, particle.target.y, start.z);
    return true;
}
