#pragma once
#include <string>

#include "objects/enemies/EnemyBase.h"

// What a biting kind is at one of its levels.
struct BiteLevel {
    int health;
    int touchDamage;
    const char* image;
};

// A small creature that hurts the player by contact (bacteria, swarmers): at most one bite
// per half second, stopping dead at each; it dies in a small splash of blood and never
// drops cash.
class BitingEnemy : public EnemyBase {
public:
    // `levels` holds the rows of levels 1 to `known`.
    BitingEnemy(const std::string& typeName, int biteDamage, const BiteLevel* levels, int known);

    // The bite.
    void onTouch(TouchInfo* info) override;
    // A small blood explosion only: no ghost, gibs or cash.
    void spawnDeathEffects() override;
    void spawnPainEffect() override;
    // Bite, speed and picture of the levels in the kind's table.
    void setLevel(int newLevel) override;
    // Health of the levels in the kind's table.
    void setLevelStats(int newLevel) override;
    int highestLevel() const override { return knownLevels; }

    float nextTouchDamage;
    int touchDamage;
    // Acceleration and top speed of its chase.
    float speed;

    static constexpr float kBiteInterval = 500.0f;
    static constexpr float kSpeed = 250.0f;

private:
    const BiteLevel* levels;
    int knownLevels;
};
