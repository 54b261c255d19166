#pragma once
#include <string>

#include "gameplay/weapons/RailgunWeapon.h"
#include "objects/enemies/PatrollingEnemy.h"

// A railgunner that never chases: it patrols all the time and fires a piercing shot, aimed
// with a random sideways error, at a player it sees close by.
class Sniper : public PatrollingEnemy {
public:
    Sniper();
    // Builds a factory prototype of that type name.
    explicit Sniper(const std::string& typeName);

    ~Sniper() override;
    Body* newInstance() const override;
    void think(float dt) override;
    void setLevel(int newLevel) override;
    void setLevelStats(int newLevel) override;
    int highestLevel() const override { return 5; }
    FireableWeapon* weaponAt(int i) override { return i == 0 ? &weapon : nullptr; }

    // The shot's direction towards `offset` with `error` units of sideways miss at the
    // target's distance; a unit vector, or zero for a zero offset.
    static Vector aimWithError(const Vector& offset, float error);

    RailgunWeapon weapon;

    // Shoots only at a seen player nearer than this.
    static constexpr float kShotRange = 192.0f;
    // Largest sideways miss, in units at the player's distance.
    static constexpr float kMaxAimError = 60.0f;
};
