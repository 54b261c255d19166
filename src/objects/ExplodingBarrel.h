#pragma once
#include <string>

#include "gameplay/GameBody.h"

// The blast of a barrel.
constexpr float kBarrelBlastRadius = 32.0f;
constexpr float kBarrelBlastForce = 0.5f;
constexpr int kBarrelBlastDamage = 50;
constexpr int kBarrelSparks = 8;

// A barrel that explodes when it dies, hurting and pushing everything close by; a blast sets
// off the barrels next to it. It explodes at its first death only.
class ExplodingBarrel : public GameBody {
public:
    ExplodingBarrel();
    // Only for the factory's prototype.
    explicit ExplodingBarrel(const std::string& typeName);
    ~ExplodingBarrel() override;

    Body* newInstance() const override;
    void die() override;
    // A barrel leaves no blood, ghost or gibs.
    void spawnDeathEffects() override;

    void explode();

    bool exploded;
};
