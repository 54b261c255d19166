#include "objects/enemies/Sniper.h"

#include <cmath>

#include "core/util/Random.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/enemies/GunGrunt.h"

namespace {

const char* const kImage = "data/images/sniperenemy1.png";
// The shot leaves a little in front of the sniper's centre.
const float kMuzzleOffset = 6.0f;
const float kTwoPi = 6.28318530717958f;

} // namespace

Sniper::Sniper() : PatrollingEnemy("sniper", GunGrunt::kPatrolSpeed)
{
    health = 100;
    weapon.delay = 2000.0f;
    weapon.damage = 100;
    weapon.knockback = 60.0f;
    weapon.enemyWeapon = true;
    weapon.nextFireTime = 0.0f;
    // Levels without a picture of their own keep this one rather than the player's.
    setTexture(kImage);
}

Sniper::Sniper(const std::string& typeName) : Sniper()
{
    type = typeName;
}

Sniper::~Sniper() = default;

Body* Sniper::newInstance() const
{
    return new Sniper();
}

void Sniper::think(float dt)
{
    GameBody::think(dt);
    if (inlimbo)
        return;
    const float now = gameTime();
    patrolStep(now);
    const PlayerSighting look = lookForPlayer(false, kShotRange);
    if (!look.seen)
        return;
    const Vector origin = pos + look.direction * kMuzzleOffset;
    const float error = randomFloat(-kMaxAimError, kMaxAimError) * std::sin(kTwoPi * randomFloat(0.0f, 1.0f));
    weapon.fire(this, origin, aimWithError(look.offset, error), now);
}

Vector Sniper::aimWithError(const Vector& offset, float error)
{
    Vector direction = offset;
    direction.w = 0.0f;
    direction.normalise();
    // A quarter turn of the direction in the plane; the shot stays at z of the direction.
    Vector side = direction.cross(direction - Vector(0.0f, 0.0f, 2.0f));
    side.normalise();
    Vector aim = offset + side * error;
    aim.w = 0.0f;
    aim.normalise();
    return aim;
}

void Sniper::setLevel(int newLevel)
{
    level = newLevel;
    if (newLevel == 1)
        setTexture(kImage);
}

void Sniper::setLevelStats(int newLevel)
{
    const int i = GunGrunt::levelIndex(newLevel);
    if (i >= 0)
        health = GunGrunt::standardHealth[i];
}
