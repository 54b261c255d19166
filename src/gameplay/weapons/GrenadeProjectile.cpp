#include "gameplay/weapons/GrenadeProjectile.h"

#include <cmath>

#include "core/util/Random.h"
#include "core/world/TouchInfo.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/GameplaySingleton.h"
#include "presentation/sound/ISound.h"

namespace {

const int kBodyKindGrenade = 9;
const float kBounceSoundGap = 250.0f;
// Slower than this vertically it rolls rather than bounces: no sound.
const float kBounceSoundSpeed = 8.0f;
const int kBounceSoundA = 12;
const int kBounceSoundB = 13;
const float kTrailStopSeconds = 3.0f;

} // namespace

GrenadeProjectile::GrenadeProjectile() : nextBounceSoundTime(0.0f)
{
    type = "grenadeprojectile";
    bodyKind = kBodyKindGrenade;
    mass = 5.0f;
    invMass = 1.0f / 5.0f;
    speed = 170.0f;
    restitution = 0.3f;
    explosionDamage = 120.0f;
    explosionRadius = 32.0f;
    explosionForce = 1.0f;
    lifetime = 3000.0f;
    damageType = DamageType::grenade;
    bHasGlow = true;
    glowSteps = 1;
    textured = true;
    setTexture("data/images/grenade2.png");
}

GrenadeProjectile::GrenadeProjectile(const std::string& typeName) : GrenadeProjectile()
{
    type = typeName;
}

GrenadeProjectile::~GrenadeProjectile() = default;

Body* GrenadeProjectile::newInstance() const
{
    return new GrenadeProjectile();
}

void GrenadeProjectile::onTouch(TouchInfo* info)
{
    if (exploded || !info || !info->other)
        return;
    const float now = gameTime();
    Body* other = info->other;
    if (other->solid && other->visible && other->isImmovable() && now > nextBounceSoundTime
        && std::fabs(vel.y) > kBounceSoundSpeed) {
        nextBounceSoundTime = now + kBounceSoundGap;
        const int key = randomInt15() % 2 == 0 ? kBounceSoundA : kBounceSoundB;
        if (ISound* sound = gameplaySound())
            sound->playKeyAt(key, renderpos, 0);
    }
    // Only something that moves or lives sets it off; doors are walls to a grenade.
    if (!(other->solid && other->visible && (!other->isImmovable() || other->entity)))
        return;
    if (other == owner || other->type == "door" || other->type == "alphadoor" || passesOwnSide(owner, other) ||
        isFlyingDebris(other))
        return;
    Vector u = vel;
    u.w = 0.0f;
    u.normalise();
    explode(pos + Vector(-u.x, -u.y, u.z), other);
}

void GrenadeProjectile::syncState()
{
    // The load made it from the prototype, without the trail its launch gave it.
    if (!exploded && particleSystems.empty())
        attachTrails();
}

void GrenadeProjectile::attachTrails()
{
    attachTrail(this, "debugtrail", kTrailStopSeconds);
}

void GrenadeProjectile::think(float)
{
    const float now = gameTime();
    // A fuse from an edited save never outlasts the longest one a launcher gives.
    if (explodeTime > now + kMaxFuseMs)
        explodeTime = now + kMaxFuseMs;
    if (!exploded && explodeTime < now)
        explode(pos, nullptr);
}

bool GrenadeProjectile::canCollideWith(Body* other)
{
    // The player's grenades pass his drones and the friendly fighter as they pass him; every
    // grenade passes gibs and thrown cash instead of bouncing off them.
    return projectileCollidesWithNonPlayer(other) && !passesOwnSide(owner, other) && !isFlyingDebris(other);
}
