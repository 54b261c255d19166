#pragma once

#include "gameplay/weapons/FireableWeapon.h"

// A spreading beam with a looping sound that plays while the trigger is held.
class LightningWeapon : public FireableWeapon {
public:
    LightningWeapon();
    LightningWeapon(const LightningWeapon& other);
    LightningWeapon& operator=(const LightningWeapon& other);
    ~LightningWeapon() override;
    bool fire(Body* owner, const Vector& origin, const Vector& direction, float now) override;
    void unfire(float now) override;
    void applyDefinition() override;
    // The game stopped (paused, menu, cut-scene): every gun's loop, the player's and the
    // enemies', falls silent; a gun that fires on afterwards starts its loop again.
    static void stopEveryLoop();

    // Mixer channel of the looping sound; -1 when none.
    int loopChannel;
    // The loop was started and not yet stopped.
    bool looping;
};
