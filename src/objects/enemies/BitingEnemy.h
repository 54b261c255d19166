#pragma once
#include <string>

#include "objects/enemies/EnemyBase.h"

// A small creature that hurts the player by contact (bacteria, swarmers): at most one bite
// per half second, stopping dead at each; it dies in a small splash of blood and never
// drops cash.
class BitingEnemy : public EnemyBase {
public:
    BitingEnemy(const std::string& typeName, int biteDamage);

    // The bite.
    void onTouch(TouchInfo* info) override;
    // A small blood explosion only: no ghost, gibs or cash.
    void spawnDeathEffects() override;
    void spawnPainEffect() override;

    float nextTouchDamage;
    int touchDamage;
    // Acceleration and top speed of its chase.
    float speed;

    static constexpr float kBiteInterval = 500.0f;
};
