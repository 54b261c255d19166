#include "gameplay/weapons/LightningWeapon.h"

#include "gameplay/CombatHelpers.h"
#include "gameplay/GameBody.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/weapons/WeaponDefinitions.h"
#include "presentation/sound/ISound.h"

namespace {
const int kLoopSound = 22;
}

LightningWeapon::LightningWeapon() : loopChannel(-1), looping(false)
{
    delay = 900.0f;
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
