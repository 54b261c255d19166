#pragma once
#include <string>

#include "gameplay/weapons/ChaingunWeapon.h"
#include "objects/enemies/Emplacement.h"

// A fixed chaingun: sees the player within 256 units, shows him its laser sight and opens
// fire a second after it first saw him.
class Turret : public Emplacement {
public:
    Turret();
    // Builds a factory prototype of that type name.
    explicit Turret(const std::string& typeName);

    ~Turret() override;
    Body* newInstance() const override;
    void think(float dt) override;
    FireableWeapon* weaponAt(int i) override { return i == 0 ? &chaingun : nullptr; }
    // The laser sight along the aim.
    void drawOverlay(IRenderer* renderer) override;

    ChaingunWeapon chaingun;

    static constexpr float kReach = 256.0f;
    static constexpr float kGraceMs = 1000.0f;
    static constexpr const char* kImage = "data/images/Turret.png";
    static constexpr const char* kSightedImage = "data/images/TurretSighted.png";
};
