#pragma once

#include "core/util/Vector.h"

class Body;

// Base of every weapon: fires from an owner at a game time (ms) and says whether it did.
// Ammunition is counted by the Inventory, not here.
class FireableWeapon {
public:
    FireableWeapon();
    virtual ~FireableWeapon();

    // The base never fires.
    virtual bool fire(Body* owner, const Vector& origin, const Vector& direction, float now);
    // The owner stopped firing.
    virtual void unfire(float now);
    // True once now has reached nextFireTime.
    virtual bool isReady(float now);
    // Ready at once.
    virtual void resetDelay();
    // Copies the player's numbers from weaponDefinitions; the base has none.
    virtual void applyDefinition();
    // The ammunition count after one shot of a finite count.
    virtual int ammoAfterShot(int ammo);

    // Game time before which the weapon does not fire.
    float nextFireTime;
    // Milliseconds from one shot to the earliest next one.
    float delay;
    float knockback;
    // Per hit, before the owner's damage scaling.
    int damage;
    // Length of a shot from its start point.
    float range;
    // Largest sideways displacement of a shot's end point.
    float spread;
    // Carried by an enemy or a drone: sounds go to fixed channels, no screen flash.
    bool enemyWeapon;
    // Damage code of a melee blow; the other kinds use fixed codes.
    int damageType;

    static constexpr float kDefaultRange = 8096.0f;
    static constexpr float kDefaultSpread = 800.0f;
};
