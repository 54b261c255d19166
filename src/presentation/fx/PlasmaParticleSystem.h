#pragma once
#include "presentation/fx/ParticleSystem.h"

// A 16-wide beam from each particle's start to its target whose texture scrolls along it.
class PlasmaParticleSystem : public ParticleSystem {
public:
    explicit PlasmaParticleSystem(IRenderer* renderer = nullptr);
    ~PlasmaParticleSystem() override;
    bool spansEndpoints() const override { return true; }

    // Scrolls the shared texture coordinates by the fraction of the clock; always true.
    bool updateParticleHook(float dt, Particle* particle) override;
    void draw() override;
    // One beam particle from `from` to `to`.
    void refill(const Vector& from, const Vector& to) override;
    // Image 1, scrolling along the beam.
    void onParticleSpawned(Particle* particle) override;
    // The base burst, then the texture coordinates of the beam corners.
    void emitInitialBurst() override;
    void reloadTexture(IRenderer* renderer) override;

    // Texture ids of "data/particles/plasma2.png" to "data/particles/plasma4.png".
    int imageId2;
    int imageId3;
    int imageId4;
    // x and y of the four corners of the beam being drawn.
    float beamCorners[8];
    // (s, t) of those corners, shared by every particle; zero until emitInitialBurst.
    float beamTexCoords[8];

    static constexpr float halfWidth = 8.0f;

private:
    void bindExtraImages();
};
