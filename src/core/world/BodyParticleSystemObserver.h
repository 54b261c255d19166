#pragma once
#include "presentation/fx/ParticleSystemObserver.h"

class Body;

// Lets an ended particle system drop out of its body's list.
class BodyParticleSystemObserver : public ParticleSystemObserver {
public:
    explicit BodyParticleSystemObserver(Body* body);
    ~BodyParticleSystemObserver() override;

    void onSystemEnded(ParticleSystem* system) override;

    Body* body;
};
