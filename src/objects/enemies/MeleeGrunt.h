#pragma once
#include <string>

#include "gameplay/weapons/MeleeWeapon.h"
#include "objects/enemies/GunGrunt.h"

// A grunt with a blade: rushes a seen player and strikes once he is within reach.
class MeleeGrunt : public GunGrunt {
public:
    MeleeGrunt();
    // Builds a factory prototype of that type name.
    explicit MeleeGrunt(const std::string& typeName);

    Body* newInstance() const override;
    void setLevel(int newLevel) override;
    MeleeWeapon& gun() { return static_cast<MeleeWeapon&>(*weapon); }

protected:
    // Only while closing in, and only within the blade's reach.
    bool firesAt(float distance, bool closingIn) override;
};
