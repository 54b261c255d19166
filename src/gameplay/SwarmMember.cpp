#include "gameplay/SwarmMember.h"

#include <cstdio>
#include <vector>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/util/Bounds.h"
#include "core/util/XmlUtil.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "objects/enemies/Sight.h"

namespace {

const float kLifetime = 15000.0f;
// Nearer than the search radius squared (290 * 290 = 84100) with room to spare: the
// query's own reach decides which bodies are looked at.
const float kNoTargetDistanceSquared = 100000.0f;
const float kSteerAcceleration = 200.0f;
const float kSteerMaxSpeed = 200.0f;
// Closer than this the drone stops pushing towards its target and only strikes.
const float kSteerMinDistance = 16.0f;
// Machines to wreck are large: struck from further away.
const float kMachineExtraReach = 64.0f;
// Within this the drone stays by the player instead of crowding it.
const float kFollowMinDistance = 64.0f;

struct SwarmLevelStats {
    int damage;
    int health;
};

SwarmLevelStats statsForLevel(int level)
{
    switch (level) {
    case 1: return {10, 60};
    case 2: return {15, 85};
    case 3: return {20, 100};
    case 4: return {30, 150};
    case 5: return {40, 200};
    default: return {5, 50};
    }
}

// The hardest strike of the table: a saved strike is held to what a swarm level gives.
const int kMaxStrikeDamage = 40;

float lengthSquared4(const Vector& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w;
}

} // namespace

SwarmMember::SwarmMember() : lifetime(kLifetime), swarmDeathTime(0.0f)
{
    type = "swarmmember";
    idname = "";
    outlinecolour = RGBAColour(0, 0, 0, 255);
    outlined = false;
    outlinewidth = 1;
    textured = true;
    setTexture("data/images/swarmmember.png");
    textureId = -1;
    thinks = true;
    thinkInterval = 100.0f;
    solid = true;
    gravitymultiplier = 0.0f;
    mass = 10.0f;
    invMass = 0.1f;
    takedamage = true;
    health = 50;
    sideFlags.set(kSidePlayer);

    meleeWeapon.delay = 1000.0f;
    meleeWeapon.damage = 5;
    meleeWeapon.knockback = 0.0f;
    meleeWeapon.radius = 32.0f;
    meleeWeapon.damageType = DamageType::swarm;
    meleeWeapon.enemyWeapon = true;
}

SwarmMember::SwarmMember(const std::string& typeName) : SwarmMember()
{
    type = typeName;
}

SwarmMember::~SwarmMember() = default;

Body* SwarmMember::newInstance() const
{
    return new SwarmMember();
}

void SwarmMember::applySwarmLevel()
{
    Player* player = gameplayPlayer();
    const SwarmLevelStats stats = statsForLevel(player ? player->properties.swarmLevel : 0);
    meleeWeapon.damage = stats.damage;
    health = stats.health;
}

void SwarmMember::think(float dt)
{
    GameBody::think(dt);
    if (inlimbo)
        return;
    const float now = gameTime();
    // A death time from an edited save never outlasts a launched drone's life.
    if (!(swarmDeathTime <= now + kLifetime))
        swarmDeathTime = now + kLifetime;
    if (swarmDeathTime < now) {
        GameBody::die();
        return;
    }
    // A saved strike time is read before the saved clock is back: no drone waits longer than
    // its weapon's delay.
    if (!(meleeWeapon.nextFireTime <= now + meleeWeapon.delay))
        meleeWeapon.nextFireTime = now + meleeWeapon.delay;
    Game* game = gameplayGame();
    if (!game)
        return;

    std::vector<Body*> nearby;
    game->quadTree.queryRadius(pos, kSearchRadius, nearby);
    GameBody* best = nullptr;
    Vector bestOffset;
    float bestDistanceSquared = kNoTargetDistanceSquared;
    for (Body* body : nearby) {
        GameBody* candidate = dynamic_cast<GameBody*>(body);
        if (!candidate || candidate == this)
            continue;
        // The side is known without a trace; only enemies are worth a ray, and only those a
        // blow can hurt (not a search light or a mine, nor one waiting unseen in limbo).
        if (!candidate->sideFlags.has(kSideEnemy) || !candidate->takedamage || candidate->inlimbo)
            continue;
        if (!canSee(candidate, this, false))
            continue;
        const Vector offset = candidate->pos - pos;
        const float d2 = lengthSquared4(offset);
        if (d2 < bestDistanceSquared) {
            bestDistanceSquared = d2;
            best = candidate;
            bestOffset = offset;
        }
    }

    if (best) {
        Vector dir = bestOffset;
        const float dist = dir.normalise();
        if (dist > kSteerMinDistance)
            steerTowards(vel, dir, kSteerAcceleration, kSteerMaxSpeed);
        const bool machine = best->type == "harddrive" || best->type == "cpu";
        if (dist < meleeWeapon.radius || (machine && dist < meleeWeapon.radius + kMachineExtraReach))
            meleeWeapon.fire(this, pos, dir, now);
        return;
    }

    Player* player = gameplayPlayer();
    if (!player)
        return;
    Vector dir = player->pos - pos;
    const float dist = dir.normalise();
    if (dist > kFollowMinDistance && dist < kSearchRadius)
        steerTowards(vel, dir, kSteerAcceleration, kSteerMaxSpeed);
}

void SwarmMember::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    if (!custom)
        return;
    lifetime = getFloatAttribute(custom, "lifetime");
    swarmDeathTime = getFloatAttribute(custom, "deathtime");
    // The strike comes from the swarm level at the release, which a loaded drone cannot ask
    // for: the player's state is read after the level's objects. Saves without it keep the
    // made drone's strike.
    if (custom->Attribute("strikedamage"))
        meleeWeapon.damage = clampInt(getIntAttribute(custom, "strikedamage"), 0, kMaxStrikeDamage);
    if (custom->Attribute("nextstrike"))
        meleeWeapon.nextFireTime = finiteFloat(getFloatAttribute(custom, "nextstrike"));
}

void SwarmMember::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    if (!custom)
        return;
    setFloatAttribute(custom, "lifetime", lifetime);
    setFloatAttribute(custom, "deathtime", swarmDeathTime);
    setIntAttribute(custom, "strikedamage", meleeWeapon.damage);
    setFloatAttribute(custom, "nextstrike", meleeWeapon.nextFireTime);
}
