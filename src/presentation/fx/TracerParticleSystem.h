#pragma once
#include "presentation/fx/ParticleSystem.h"

// A plain textured streak: each particle is one beam from its start to its target whose
// half width is the particle's width.
class TracerParticleSystem : public ParticleSystem {
public:
    explicit TracerParticleSystem(IRenderer* renderer = nullptr);
    ~TracerParticleSystem() override;
    bool spansEndpoints() const override { return true; }

    void draw() override;
    // One beam particle from `from` to `to`.
    void refill(const Vector& from, const Vector& to) override;
};
