#pragma once
#include "presentation/fx/ParticleSystem.h"

// A jagged bolt between origin and endPoint, rebuilt with new kinks each time the last one
// has died out. Each 32-unit segment is one particle drawn as a 16-wide beam, twice over.
class LightningParticleSystem : public ParticleSystem {
public:
    explicit LightningParticleSystem(IRenderer* renderer = nullptr);
    ~LightningParticleSystem() override;
    bool spansEndpoints() const override { return true; }

    void draw() override;
    // A new bolt from `from` towards `to`: one segment per started 32 units.
    void refill(const Vector& from, const Vector& to) override;
    // Picks one of the three bolt images at random.
    void onParticleSpawned(Particle* particle) override;
    void reloadTexture(IRenderer* renderer) override;

    // Texture ids of "data/particles/lightning2.png" and "data/particles/lightning3.png".
    int imageId2;
    int imageId3;

    static constexpr float segmentLength = 32.0f;
    static constexpr float halfWidth = 8.0f;

private:
    void bindExtraImages();
};
