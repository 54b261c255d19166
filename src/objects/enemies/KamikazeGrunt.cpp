/*
 * Runs an enemy that attacks with its own blast. Each think either patrols, when no player is seen
 * within sight range, or takes the player as target, steers at him and checks his distance against
 * two radii that setLevel picks from a table. Going off from think and dying from outside both
 * pass through explode and then GameBody::die, with the exploded flag keeping die from adding a
 * second blast. The fuse end and that flag are saved on top of the patrol state.
 */
#include "objects/enemies/KamikazeGrunt.h"

#include <tinyxml.h>

#include "core/util/XmlUtil.h"

#include "core/util/Random.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "objects/LevelObjectValues.h"
#include "objects/enemies/GunGrunt.h"
#include "objects/enemies/Sight.h"
#include "presentation/fx/ParticleSystem.h"

namespace {

struct KamikazeLevel {
    int health;
    float blastRadius;
    float triggerDistance;
    int blastDamage;
};
// In both rows the trigger distance is 0.7 of the blast radius, 44.8 of 64 and 67.2 of 96, so a
// player who sets it off by closeness stands well inside the blast.
const KamikazeLevel kLevels[2] = {{50, 64.0f, 44.8f, 50}, {60, 96.0f, 67.2f, 70}};
const float kBlastForce = 0.5f;
const char* const kImage = "data/images/kamikazeenemy1.png";

const int kAlertSound = 32;
const int kExplosionSound = 0;
const int kTracers = 8;

} // namespace

KamikazeGrunt::KamikazeGrunt()
    : PatrollingEnemy("kamikazegrunt", GunGrunt::kPatrolSpeed), blastRadius(kLevels[0].blastRadius),
      triggerDistance(kLevels[0].triggerDistance), fuseEnd(0.0f), blastForce(kBlastForce),
      blastDamage(kLevels[0].blastDamage), exploded(false)
{
    health = 50;
    target = nullptr;
    setTexture(kImage);
}

KamikazeGrunt::KamikazeGrunt(const std::string& typeName) : KamikazeGrunt()
{
    type = typeName;
}

KamikazeGrunt::~KamikazeGrunt() = default;

Body* KamikazeGrunt::newInstance() const
{
    return new KamikazeGrunt();
}

void KamikazeGrunt::die()
{
    // A body already dying or waiting in limbo does not die again, so it must not go off again.
    if (dying || inlimbo)
        return;
    if (!exploded)
        explode();
    GameBody::die();
}

void KamikazeGrunt::think(float dt)
{
    GameBody::think(dt);
    if (inlimbo)
        return;
    const float now = gameTime();
    const PlayerSighting look = lookForPlayer(false);
    if (!look.seen || !(look.distance < kSightRange)) {
        clearTarget();
        patrolStep(now);
        return;
    }
    setTarget(look.player);
    if (now - targetSince > kHesitation)
        steerTowards(vel, look.direction, GunGrunt::kSteerAcceleration, GunGrunt::kSteerMaxSpeed);
    if (look.distance < triggerDistance || fuseEnd > now) {
        explode();
        die();
    } else if (triggerDistance < look.distance && look.distance < blastRadius && fuseEnd < now) {
        fuseEnd = now + kFuse;
    }
}

void KamikazeGrunt::explode()
{
    // Set before the damage goes out: if the blast leads back into die() for this same body, for
    // example through a second grunt it sets off, die() finds the flag and does not explode again.
    exploded = true;
    radiusDamage(pos, this, blastRadius, blastForce, blastDamage, DamageType::explosion);
    startParticleSystemAt("explosionshock", raised(pos, 0.1f));
    startParticleSystemAt("explosionfire", raised(pos, 0.2f));
    startParticleSystemAt("explosionspark", raised(pos, 0.2f));
    for (int i = 0; i < kTracers; ++i) {
        float ux = 0.0f, uy = 0.0f;
        randomDirection(&ux, &uy);
        const Vector u(ux, uy, 0.0f);
        const float s = 32.0f * static_cast<float>(randomInt15()) / 32768.0f;
        // Both ends are measured from the centre. With s below 16 the far end lies between 32 and
        // 58, so the streak runs outwards by more than 16; otherwise it lies between 16 and 58 and
        // can fall inside the start.
        const float e = s < 16.0f ? 32.0f + 26.0f * static_cast<float>(randomInt15()) / 32768.0f
                                  : 16.0f + 42.0f * static_cast<float>(randomInt15()) / 32768.0f;
        const Vector from = raised(pos + u * s, 0.2f);
        const Vector to = raised(pos + u * e, 0.2f);
        if (ParticleSystem* tracer = startParticleSystemAt("tracer", from, to))
            tracer->refill(from, to);
    }
    playSoundHere(kExplosionSound);
}

void KamikazeGrunt::setLevel(int newLevel)
{
    // Stored even when no table row fits; the blast values then stay as they were. Health is left
    // to setLevelStats.
    level = newLevel;
    const int i = levelSlot(newLevel, 2);
    if (i < 0)
        return;
    blastRadius = kLevels[i].blastRadius;
    triggerDistance = kLevels[i].triggerDistance;
    blastDamage = kLevels[i].blastDamage;
    blastForce = kBlastForce;
    if (i == 0)
        setTexture(kImage);
}

void KamikazeGrunt::setLevelStats(int newLevel)
{
    const int i = levelSlot(newLevel, 2);
    if (i >= 0)
        health = kLevels[i].health;
}

void KamikazeGrunt::onTargetAcquired()
{
    playSoundHere(kAlertSound);
}

void KamikazeGrunt::readState(TiXmlElement* custom)
{
    PatrollingEnemy::readState(custom);
    if (!custom)
        return;
    fuseEnd = getSavedFloat(custom, "fuseend", kLevelTimeLimit);
    exploded = getSavedBool(custom, "exploded");
}

void KamikazeGrunt::writeState(TiXmlElement* custom)
{
    PatrollingEnemy::writeState(custom);
    if (!custom)
        return;
    setSavedFloat(custom, "fuseend", fuseEnd);
    setBoolAttribute(custom, "exploded", exploded);
}
