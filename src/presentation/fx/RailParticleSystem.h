#pragma once
#include "presentation/fx/ParticleSystem.h"

// A railgun trail: each particle is a beam from its start to its target, drawn as a row of
// 64-unit texture tiles whose half width is the particle's width.
class RailParticleSystem : public ParticleSystem {
public:
    explicit RailParticleSystem(IRenderer* renderer = nullptr);
    ~RailParticleSystem() override;
    bool spansEndpoints() const override { return true; }

    void draw() override;
    // One beam particle from `from` to `to`.
    void refill(const Vector& from, const Vector& to) override;

    static constexpr float tileLength = 64.0f;
};
