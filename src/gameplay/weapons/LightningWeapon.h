#pragma once

#include "gameplay/weapons/FireableWeapon.h"

// A spreading beam with a looping sound that plays while the trigger is held.
class LightningWeapon : public FireableWeapon {
public:
    LightningWeapon();
    bool fire(Body* owner, const Vector& origin, const Vector& direction, float now) override;
    void unfire(float now) override;
    void applyDefinition() override;

    // Mixer channel of the looping sound; -1 when none.
    int loopChannel;
    // The loop was started and not yet stopped.
    bool looping;
};
