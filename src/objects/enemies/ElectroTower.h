#pragma once
#include <string>

#include "core/util/ColourCycler.h"
#include "gameplay/weapons/LightningWeapon.h"
#include "objects/enemies/Emplacement.h"

// A fixed lightning gun of short reach: half a second after it sees the player within 96
// units it strikes him; a pulsing red ring shows how far it reaches.
class ElectroTower : public Emplacement {
public:
    ElectroTower();
    // Builds a factory prototype of that type name.
    explicit ElectroTower(const std::string& typeName);

    // Stops the lightning's loop, so a tower removed with its level leaves no sound behind.
    ~ElectroTower() override;
    Body* newInstance() const override;
    void think(float dt) override;
    FireableWeapon* weaponAt(int i) override { return i == 0 ? &lightning : nullptr; }
    // The magnetic pulse, as wide as the reach.
    void drawOverlay(IRenderer* renderer) override;
    void spawnDeathEffects() override;
    // Also stops the lightning.
    void clearTarget() override;

    // The pulse's alpha as drawn, within its limits.
    int pulseAlpha() const;

    LightningWeapon lightning;
    ColourCycler pulse;

    static constexpr float kReach = 96.0f;
    static constexpr float kGraceMs = 500.0f;
    static constexpr const char* kImage = "data/images/electrotower1.png";
    static constexpr const char* kSightedImage = "data/images/electrotowersighted1.png";
};
