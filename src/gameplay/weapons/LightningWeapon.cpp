#include "gameplay/weapons/LightningWeapon.h"

#include <set>

#include "gameplay/CombatHelpers.h"
#include "gameplay/GameBody.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/weapons/WeaponDefinitions.h"
#include "presentation/sound/ISound.h"

namespace {
const int kLoopSound = 22;

// Every gun alive, so that a stopped game can silence all of them.
std::set<LightningWeapon*>& liveGuns()
{
    // Never destroyed: the program's game object is built before this set and so outlives it,
    // and the guns of the bodies it still holds at exit leave the set from their destructors.
    static auto* guns = new std::set<LightningWeapon*>();
    return *guns;
}
} // namespace

LightningWeapon::LightningWeapon() : loopChannel(-1), looping(false)
{
    delay = 900.0f;
    liveGuns().insert(this);
}

// A copy is a gun of its own; the loop belongs to the original.
LightningWeapon::LightningWeapon(const LightningWeapon& other)
    : FireableWeapon(other), loopChannel(-1), looping(false)
{
    liveGuns().insert(this);
}

LightningWeapon& LightningWeapon::operator=(const LightningWeapon& other)
{
    if (this != &other)
        FireableWeapon::operator=(other);
    return *this;
}

LightningWeapon::~LightningWeapon()
{
    liveGuns().erase(this);
}

void LightningWeapon::stopEveryLoop()
{
    for (LightningWeapon* gun : liveGuns())
        gun->unfire(0.0f);
}

bool LightningWeapon::fire(Body* owner, const Vector& origin, const Vector& direction, float now)
{
    if (!isReady(now))
        return false;
    nextFireTime = now + delay;
    const Vector start = shotStart(owner, origin, direction);
    const Vector end = spreadShotEnd(start + direction * range, direction, spread);
    Vector hit;
    hitScanAttack(start, end, owner, &hit, knockback, scaledShotDamage(owner, damage), DamageType::lightning);
    spawnBeam("lightning", start, hit);
    // One loop for as long as the trigger is held, however often the gun fires.
    if (!looping) {
        ISound* sound = gameplaySound();
        loopChannel = sound ? sound->playKeyOnChannelAt(kLoopSound, -1, start, -1) : -1;
        looping = true;
    } else if (loopChannel != -1) {
        // The hum goes with the gun, or a player flying while firing would leave it behind.
        if (ISound* sound = gameplaySound())
            sound->moveChannel(loopChannel, start);
    }
    return true;
}

void LightningWeapon::unfire(float now)
{
    if (looping && loopChannel != -1) {
        if (ISound* sound = gameplaySound())
            sound->stopChannel(loopChannel);
    }
    loopChannel = -1;
    looping = false;
}

void LightningWeapon::applyDefinition()
{
    const LightninggunDefinition& def = weaponDefinitions.lightninggun;
    delay = def.delay;
    damage = def.damage;
    knockback = def.knockback;
    range = def.range;
    spread = def.spread;
}
