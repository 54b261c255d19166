#pragma once

#include "gameplay/weapons/FireableWeapon.h"

// A blow that hurts everything around the origin; carried by enemies and drones.
class MeleeWeapon : public FireableWeapon {
public:
    MeleeWeapon();
    bool fire(Body* owner, const Vector& origin, const Vector& direction, float now) override;

    // Reach of the blow.
    float radius;
};
