#pragma once
#include <string>

#include "presentation/fx/ParticleSystem.h"

// Floating text: each particle shows `text` at its position in the renderer's fonts.
// Callers set the five fields right after creating the system.
class TextParticleSystem : public ParticleSystem {
public:
    explicit TextParticleSystem(IRenderer* renderer = nullptr);
    ~TextParticleSystem() override;

    void draw() override;
    // One particle from `from` to `to`.
    void refill(const Vector& from, const Vector& to) override;

    std::string text;
    std::string font;
    int fontSize;
    // With a shadow the text is centred on the particle; without, it starts there.
    bool shadow;
    float scale;
};
