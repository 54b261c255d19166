#pragma once
#include <string>

#include "gameplay/weapons/ChaingunWeapon.h"
#include "objects/enemies/GunGrunt.h"

// A grunt with a chaingun: closes in to 128 units and sprays bullets.
class ChaingunGrunt : public GunGrunt {
public:
    ChaingunGrunt();
    // Builds a factory prototype of that type name.
    explicit ChaingunGrunt(const std::string& typeName);

    Body* newInstance() const override;
    void setLevel(int newLevel) override;

    ChaingunWeapon& gun() { return static_cast<ChaingunWeapon&>(*weapon); }
};
