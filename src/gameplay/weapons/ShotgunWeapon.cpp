/*
 * Fires a cone of separate instant traces from one start point, all sharing a single cooldown,
 * damage figure and sound. Each pellet gets its own end point, impact effect and tracer.
 * applyDefinition replaces the constructor's numbers, pellet count included.
 */
#include "gameplay/weapons/ShotgunWeapon.h"

#include "gameplay/CombatHelpers.h"
#include "gameplay/GameBody.h"
#include "gameplay/weapons/WeaponDefinitions.h"

ShotgunWeapon::ShotgunWeapon() : numshots(10)
{
    delay = 800.0f;
    damage = 10;
    knockback = 8.0f;
}

bool ShotgunWeapon::fire(Body* owner, const Vector& origin, const Vector& direction, float now)
{
    if (!isReady(now))
        return false;
    nextFireTime = now + delay;
    const Vector start = shotStart(owner, origin, direction);
    // Scaled once for the whole shot, not per pellet.
    const int shotDamage = scaledShotDamage(owner, damage);
    // A count of 0 traces nothing yet still spends the cooldown and plays the sound. With the
    // constructor's 10 pellets of 10 damage, a shot that lands them all adds up to 100 before
    // scaling.
    for (int i = 0; i < numshots; ++i) {
        const Vector end = spreadShotEnd(start + direction * range, direction, spread);
        Vector hit;
        hitScanAttack(start, end, owner, &hit, knockback, shotDamage, DamageType::shotgun);
        spawnImpactEffects(hit);
        spawnTracer(start, hit);
    }
    playWeaponSound(enemyWeapon, 21, 3, start);
    return true;
}

void ShotgunWeapon::applyDefinition()
{
    const ShotgunDefinition& def = weaponDefinitions.shotgun;
    delay = def.delay;
    damage = def.damage;
    knockback = def.knockback;
    range = def.range;
    spread = def.spread;
    numshots = def.numshots;
}
