#pragma once
#include <string>

#include "gameplay/GameBody.h"
#include "objects/LiquidAnimation.h"

class TouchInfo;

constexpr int kLavaBodyKind = 12;
// Damage of one burn, and how long the victim is then safe from every touch hazard.
constexpr int kLavaDamage = 10;
constexpr float kLavaPainInterval = 200.0f;

// A pool of lava: slows whatever is in it and burns every game object inside. Its texture
// repeats, drifts and swells.
class Lava : public GameBody {
public:
    Lava();
    // Only for the factory's prototype.
    explicit Lava(const std::string& typeName);
    ~Lava() override;

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    bool hasTextureTransform() override;
    void getTextureTransform(float* tx, float* ty, float* a, float* b, float* sx, float* sy) override;

    // Shared by every lava body.
    static LiquidAnimation animation;
};
