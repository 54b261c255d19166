#pragma once
#include <memory>
#include <string>

#include "gameplay/weapons/FireableWeapon.h"
#include "objects/enemies/PatrollingEnemy.h"

// The gun grunts' shared body: patrol, close in on a seen player inside the kind's band,
// fire the kind's weapon at him while he is within sight range. Each kind gives its weapon,
// the near end of its band, its health per level and, in setLevel, its weapon and picture per
// level.
class GunGrunt : public PatrollingEnemy {
public:
    ~GunGrunt() override;
    void think(float dt) override;
    // Health from the kind's table for levels 1 to 5.
    void setLevelStats(int newLevel) override;
    int highestLevel() const override { return 5; }
    FireableWeapon* weaponAt(int i) override { return i == 0 ? weapon.get() : nullptr; }

    // The health of the plain grunts (melee, shotgun, sniper) for levels 1 to 5.
    static const int standardHealth[5];
    // 0 to 4 for levels 1 to 5, else -1.
    static int levelIndex(int level) { return levelSlot(level, 5); }

    // Owned.
    std::unique_ptr<FireableWeapon> weapon;
    // The seen player is closed in on while farther than this and nearer than the sight range.
    float closeInFrom;

    static constexpr float kSteerAcceleration = 180.0f;
    static constexpr float kSteerMaxSpeed = 180.0f;
    static constexpr float kPatrolSpeed = 64.0f;

protected:
    // `weaponOfKind` is owned from here on; `healthByLevel` holds levels 1 to 5.
    GunGrunt(const std::string& typeName, FireableWeapon* weaponOfKind, float closeInFromDistance,
             const int* healthByLevel);
    // Whether a seen player at that distance (below the sight range) is fired at.
    virtual bool firesAt(float distance, bool closingIn);

    const int* healthByLevel;
};
