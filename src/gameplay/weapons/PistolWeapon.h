#pragma once

#include "gameplay/weapons/FireableWeapon.h"

// Single shots that stop at the first body, with a tracer.
class PistolWeapon : public FireableWeapon {
public:
    PistolWeapon();
    bool fire(Body* owner, const Vector& origin, const Vector& direction, float now) override;
    void applyDefinition() override;
};
