#pragma once

#include "gameplay/weapons/FireableWeapon.h"

// Releases a handful of drones in front of the owner; the player's swarm level sets how many.
class SwarmWeapon : public FireableWeapon {
public:
    SwarmWeapon();
    bool fire(Body* owner, const Vector& origin, const Vector& direction, float now) override;
};
