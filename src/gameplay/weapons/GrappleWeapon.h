#pragma once

#include "gameplay/weapons/FireableWeapon.h"

class GrappleProjectile;

// Throws the grappling hook; the hook stays out only while the fire input is held (the
// player's code calls unfire in every frame it does not fire). One hook at a time.
class GrappleWeapon : public FireableWeapon {
public:
    GrappleWeapon();
    ~GrappleWeapon() override;

    bool fire(Body* owner, const Vector& origin, const Vector& direction, float now) override;
    // Retracts the hook.
    void unfire(float now) override;
    // Forgets the hook without touching any body (the level's bodies are already gone).
    void resetDelay() override;
    // The hook costs nothing: any count becomes unlimited (-1).
    int ammoAfterShot(int ammo) override;

    // The hook out in the world, or null. Not owned; the hook clears it when it is deleted.
    GrappleProjectile* hook;

private:
    // Lets go of the hook without removing it.
    void forgetHook();
};
