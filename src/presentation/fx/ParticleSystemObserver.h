#pragma once

class ParticleSystem;

// Told when a particle system has ended, just before the particle manager deletes it.
// The system does not own its observers.
class ParticleSystemObserver {
public:
    virtual ~ParticleSystemObserver() {}
    virtual void onSystemEnded(ParticleSystem* system) = 0;
};
