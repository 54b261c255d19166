/*
 * Carries a rocket from launch to impact: onTouch filters contacts through strikesProjectile and
 * passes an accepted one to explode. The constructor sets defaults that a launching weapon may
 * overwrite. Trails are not part of construction, so whoever launches a rocket calls attachTrails,
 * and syncState does it after a load. noFlash has to be settled before that call, because it picks
 * the flames.
 */
#include "gameplay/weapons/RocketProjectile.h"

#include "core/world/TouchInfo.h"
#include "gameplay/CombatHelpers.h"

namespace {

const int kBodyKindRocket = 8;
const float kTrailStopSeconds = 3.0f;
const int kPlayerFlames = 3;
const int kEnemyFlames = 2;

} // namespace

RocketProjectile::RocketProjectile()
{
    type = "rocketprojectile";
    bodyKind = kBodyKindRocket;
    speed = 400.0f;
    explosionDamage = 110.0f;
    explosionRadius = 32.0f;
    explosionForce = 1.0f;
    damageType = DamageType::rocket;
    gravitymultiplier = 0.0f;
    bHasGlow = true;
    glowSteps = 1;
    textured = true;
    setTexture("data/images/rocketstar.png");
}

// Delegates first, so typeName replaces the default type instead of being overwritten by it.
RocketProjectile::RocketProjectile(const std::string& typeName) : RocketProjectile()
{
    type = typeName;
}

RocketProjectile::~RocketProjectile() = default;

Body* RocketProjectile::newInstance() const
{
    return new RocketProjectile();
}

void RocketProjectile::onTouch(TouchInfo* info)
{
    if (exploded || !info || !strikesProjectile(info->other, owner))
        return;
    // Sets the blast one unit back against the x and y travel: with a velocity of (400, 0, 0), u
    // becomes (1, 0, 0) and the explosion sits at pos.x - 1.
    Vector u = vel;
    u.w = 0.0f;
    u.normalise();
    explode(pos + Vector(-u.x, -u.y, u.z), info->other);
}

void RocketProjectile::syncState()
{
    // The load made it from the prototype, with none of the trails its launch gave it.
    if (!exploded && particleSystems.empty())
        attachTrails();
}

void RocketProjectile::attachTrails()
{
    attachTrail(this, "debugtrail", kTrailStopSeconds);
    const char* flame = noFlash ? "rocketflameenemy" : "rocketflame";
    const int flames = noFlash ? kEnemyFlames : kPlayerFlames;
    for (int i = 0; i < flames; ++i)
        attachTrail(this, flame, kTrailStopSeconds);
}

bool strikesProjectile(Body* other, const GameBody* owner)
{
    // The null test has to come first, as the later ones read other.
    if (!other || other == owner || !other->solid || passesOwnSide(owner, other) || isFlyingDebris(other))
        return false;
    // Clip volumes are invisible walls, but walls all the same.
    return other->visible || other->type == "clip";
}
