/*
 * Runs the think of patrolling gunmen: look for the player, then close in or patrol, then perhaps
 * fire. Movement and firing are decided apart, so a grunt nearer than closeInFrom patrols while it
 * shoots.
 */
#include "objects/enemies/GunGrunt.h"

#include "gameplay/GameplaySingleton.h"
#include "objects/enemies/Sight.h"

const int GunGrunt::standardHealth[5] = {50, 60, 80, 100, 120};

GunGrunt::GunGrunt(const std::string& typeName, FireableWeapon* weaponOfKind, float closeInFromDistance,
                   const int* healthByLevel)
    : PatrollingEnemy(typeName, kPatrolSpeed), weapon(weaponOfKind), closeInFrom(closeInFromDistance),
      healthByLevel(healthByLevel)
{
    health = 50;
    // The weapon is used at once, so a kind must pass one that is not null.
    weapon->enemyWeapon = true;
    weapon->nextFireTime = 0.0f;
}

GunGrunt::~GunGrunt() = default;

void GunGrunt::think(float dt)
{
    GameBody::think(dt);
    if (inlimbo)
        return;
    const float now = gameTime();
    const PlayerSighting look = lookForPlayer(false);
    const bool inRange = look.seen && look.distance < kSightRange;
    const bool closingIn = inRange && look.distance > closeInFrom;
    if (closingIn)
        steerTowards(vel, look.direction, kSteerAcceleration, kSteerMaxSpeed);
    else
        patrolStep(now);
    if (inRange && firesAt(look.distance, closingIn))
        weapon->fire(this, pos, look.direction, now);
}

bool GunGrunt::firesAt(float, bool)
{
    return true;
}

void GunGrunt::setLevelStats(int newLevel)
{
    const int i = levelIndex(newLevel);
    // An unknown level keeps the current health, which applyLevel then records as the initial
    // health.
    if (i >= 0)
        health = healthByLevel[i];
}
