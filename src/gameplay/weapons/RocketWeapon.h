#pragma once

#include "gameplay/weapons/FireableWeapon.h"

// Fires a rocket that flies straight and explodes on impact.
class RocketWeapon : public FireableWeapon {
public:
    RocketWeapon();

    bool fire(Body* owner, const Vector& origin, const Vector& direction, float now) override;
    // The "rocket" numbers.
    void applyDefinition() override;

    float speed;
    int explosionDamage;
    float explosionRadius;
    float explosionForce;
};
