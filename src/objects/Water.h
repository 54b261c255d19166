#pragma once
#include <string>

#include "gameplay/GameBody.h"
#include "objects/LiquidAnimation.h"

class TouchInfo;

constexpr int kWaterBodyKind = 11;

// A pool of water: slows whatever is in it and splashes when something enters. Its texture
// repeats and drifts slowly.
class Water : public GameBody {
public:
    Water();
    // Only for the factory's prototype.
    explicit Water(const std::string& typeName);
    ~Water() override;

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    bool hasTextureTransform() override;
    void getTextureTransform(float* tx, float* ty, float* a, float* b, float* sx, float* sy) override;

    // Shared by every water body.
    static LiquidAnimation animation;
};
