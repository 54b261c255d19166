#pragma once
#include <string>

#include "gameplay/weapons/RocketWeapon.h"
#include "objects/enemies/GunGrunt.h"

// A grunt with a rocket launcher: closes in to 64 units and fires rockets.
class RocketGrunt : public GunGrunt {
public:
    RocketGrunt();
    // Builds a factory prototype of that type name.
    explicit RocketGrunt(const std::string& typeName);

    Body* newInstance() const override;
    void setLevel(int newLevel) override;

    RocketWeapon& gun() { return static_cast<RocketWeapon&>(*weapon); }
};
