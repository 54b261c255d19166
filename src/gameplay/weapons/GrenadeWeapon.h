#pragma once

#include "gameplay/weapons/FireableWeapon.h"

// Lobs a bouncing grenade with a fuse.
class GrenadeWeapon : public FireableWeapon {
public:
    GrenadeWeapon();

    bool fire(Body* owner, const Vector& origin, const Vector& direction, float now) override;
    // The "grenade" numbers; its mass, lifetime and bounce are read at each launch.
    void applyDefinition() override;

    float speed;
    int explosionDamage;
    float explosionRadius;
};
