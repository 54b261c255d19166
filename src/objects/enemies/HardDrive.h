#pragma once
#include <string>

#include "objects/enemies/EnemyBase.h"

// A machine on the enemy side that the player has to destroy: it only shows its health and
// explodes; engineers repair it, the level reacts to its death through its targets.
class HardDrive : public EnemyBase {
public:
    HardDrive();
    // Builds a factory prototype of that type name.
    explicit HardDrive(const std::string& typeName);

    Body* newInstance() const override;
    // health/initial health beside the machine.
    void drawOverlay(IRenderer* renderer) override;
    // The explosion, no blood and no cash.
    void spawnDeathEffects() override;

    // What the health text says.
    std::string healthText() const;

    static constexpr const char* kLabelFont = "vera";
    static constexpr int kLabelSize = 14;
};
