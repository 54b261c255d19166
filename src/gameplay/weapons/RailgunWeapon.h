#pragma once

#include "gameplay/weapons/FireableWeapon.h"

// A beam through every body until the level geometry stops it.
class RailgunWeapon : public FireableWeapon {
public:
    RailgunWeapon();
    bool fire(Body* owner, const Vector& origin, const Vector& direction, float now) override;
    void applyDefinition() override;
};
