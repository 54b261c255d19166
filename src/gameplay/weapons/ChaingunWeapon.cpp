/*
 * Turns each accepted shot into one instant ray with a scattered end. The point that hitScanAttack
 * reports places both the impact effects and the end of the tracer. The constructor's numbers hold
 * until applyDefinition replaces them.
 */
#include "gameplay/weapons/ChaingunWeapon.h"

#include "core/util/Random.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/GameBody.h"
#include "gameplay/weapons/WeaponDefinitions.h"

ChaingunWeapon::ChaingunWeapon()
{
    delay = 100.0f;
    damage = 12;
    knockback = 20.0f;
}

bool ChaingunWeapon::fire(Body* owner, const Vector& origin, const Vector& direction, float now)
{
    if (!isReady(now))
        return false;
    nextFireTime = now + delay;
    const Vector start = shotStart(owner, origin, direction);
    const Vector end = spreadShotEnd(start + direction * range, direction, spread);
    Vector hit;
    hitScanAttack(start, end, owner, &hit, knockback, scaledShotDamage(owner, damage), DamageType::chaingun);
    spawnImpactEffects(hit);
    spawnTracer(start, hit);
    // Four shot sounds taken at random, spread over two channels for an enemy's gun.
    const int k = randomInt15() % 4;
    // Keys run from 5 to 8: k = 1 plays sound 6 on channel 3, k = 2 plays sound 7 on channel 2.
    playWeaponSound(enemyWeapon, 5 + k, (k % 2 == 0) ? 2 : 3, start);
    return true;
}

void ChaingunWeapon::applyDefinition()
{
    const ChaingunDefinition& def = weaponDefinitions.chaingun;
    delay = def.delay;
    damage = def.damage;
    knockback = def.knockback;
    range = def.range;
    spread = def.spread;
}
