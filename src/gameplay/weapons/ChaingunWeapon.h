#pragma once

#include "gameplay/weapons/FireableWeapon.h"

// Fast spreading shots that stop at the first body.
class ChaingunWeapon : public FireableWeapon {
public:
    ChaingunWeapon();
    bool fire(Body* owner, const Vector& origin, const Vector& direction, float now) override;
    void applyDefinition() override;
};
