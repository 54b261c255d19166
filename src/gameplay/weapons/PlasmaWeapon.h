#pragma once

#include "gameplay/weapons/FireableWeapon.h"

// A fast spreading beam that stops at the first body.
class PlasmaWeapon : public FireableWeapon {
public:
    PlasmaWeapon();
    bool fire(Body* owner, const Vector& origin, const Vector& direction, float now) override;
    void applyDefinition() override;
};
