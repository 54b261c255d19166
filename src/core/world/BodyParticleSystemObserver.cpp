/*
 * Forwards a particle system's end to the body, which detaches it.
 */
#include "core/world/BodyParticleSystemObserver.h"

#include "core/world/Body.h"

BodyParticleSystemObserver::BodyParticleSystemObserver(Body* owner) : body(owner) {}

BodyParticleSystemObserver::~BodyParticleSystemObserver() = default;

void BodyParticleSystemObserver::onSystemEnded(ParticleSystem* system)
{
    // A null body is allowed; the notice is then dropped.
    if (body)
        body->detachParticleSystem(system);
}
