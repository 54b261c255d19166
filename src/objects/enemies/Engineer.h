#pragma once
#include <string>

#include "objects/enemies/EnemyBase.h"

// Walks to the nearest machine within 300 units and repairs it by 50 health every half
// second, with sparks while the player is near enough to see them. Never attacks.
class Engineer : public EnemyBase {
public:
    Engineer();
    // Builds a factory prototype of that type name.
    explicit Engineer(const std::string& typeName);

    Body* newInstance() const override;
    void think(float dt) override;
    void setLevel(int newLevel) override;
    void setLevelStats(int newLevel) override;
    int highestLevel() const override { return 5; }

    // The nearest hard drive or CPU within reach, or null.
    GameBody* nearestMachine();

    float nextRepair;
    float nextEffect;
    bool repairing;

    static constexpr float kSearchRadius = 300.0f;
    static constexpr float kWorkDistance = 64.0f;
    static constexpr int kRepairAmount = 50;
    static constexpr float kRepairIntervalMs = 500.0f;
    static constexpr int kRepairSound = 42;
};
