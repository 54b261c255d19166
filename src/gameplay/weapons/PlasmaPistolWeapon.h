#pragma once

#include "gameplay/weapons/FireableWeapon.h"

// The plasma pistol of enemies and the allied fighter: fires a slow plasma bolt whose blast
// deals the weapon's damage.
class PlasmaPistolWeapon : public FireableWeapon {
public:
    PlasmaPistolWeapon();

    bool fire(Body* owner, const Vector& origin, const Vector& direction, float now) override;
};
