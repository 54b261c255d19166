#pragma once

#include "gameplay/weapons/FireableWeapon.h"

// A spread of pellets per shot, each stopping at the first body.
class ShotgunWeapon : public FireableWeapon {
public:
    ShotgunWeapon();
    bool fire(Body* owner, const Vector& origin, const Vector& direction, float now) override;
    void applyDefinition() override;

    // Pellets per shot.
    int numshots;
};
