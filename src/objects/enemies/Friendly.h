#pragma once
#include <string>

#include "gameplay/weapons/MeleeWeapon.h"
#include "gameplay/weapons/PlasmaPistolWeapon.h"
#include "objects/enemies/EnemyBase.h"

// An ally of the player on the enemy body: hunts the nearest enemy it sees within 290 units,
// strikes it up close and shoots it with a plasma pistol otherwise; with no enemy about it
// follows the player.
class Friendly : public EnemyBase {
public:
    Friendly();
    // Builds a factory prototype of that type name.
    explicit Friendly(const std::string& typeName);

    ~Friendly() override;
    Body* newInstance() const override;
    void think(float dt) override;
    void setLevelStats(int newLevel) override;
    int highestLevel() const override { return 5; }
    FireableWeapon* weaponAt(int i) override
    {
        FireableWeapon* guns[] = {&melee, &plasmaPistol};
        return i >= 0 && i < 2 ? guns[i] : nullptr;
    }

    // The nearest enemy-side body it can see within its reach, or null.
    GameBody* nearestEnemy();

    MeleeWeapon melee;
    PlasmaPistolWeapon plasmaPistol;

    static constexpr float kReach = 290.0f;
    static constexpr float kSteer = 200.0f;
    static constexpr float kFollowFrom = 64.0f;
    static constexpr float kWaitBeyond = 400.0f;
    // The pistol's bolts would otherwise carry no damage at all.
    static constexpr int kPlasmaDamage = 8;
};
