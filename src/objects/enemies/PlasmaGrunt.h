#pragma once
#include <string>

#include "gameplay/weapons/PlasmaPistolWeapon.h"
#include "objects/enemies/GunGrunt.h"

// A grunt with a plasma pistol: closes in to 128 units and fires bolts.
class PlasmaGrunt : public GunGrunt {
public:
    PlasmaGrunt();
    // Builds a factory prototype of that type name.
    explicit PlasmaGrunt(const std::string& typeName);

    Body* newInstance() const override;
    void setLevel(int newLevel) override;

    PlasmaPistolWeapon& gun() { return static_cast<PlasmaPistolWeapon&>(*weapon); }
};
