#pragma once
#include <string>

#include "gameplay/weapons/ShotgunWeapon.h"
#include "objects/enemies/GunGrunt.h"

// A grunt with a shotgun: closes in to 64 units and fires pellets.
class ShotgunGrunt : public GunGrunt {
public:
    ShotgunGrunt();
    // Builds a factory prototype of that type name.
    explicit ShotgunGrunt(const std::string& typeName);

    Body* newInstance() const override;
    void setLevel(int newLevel) override;

    ShotgunWeapon& gun() { return static_cast<ShotgunWeapon&>(*weapon); }
};
