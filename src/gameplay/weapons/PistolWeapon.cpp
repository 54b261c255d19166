/*
 * Fires one straight, instant ray and draws its effects at the point hit. Unlike the chaingun it
 * does not scatter the end point, so spread plays no part and applyDefinition does not copy it.
 */
#include "gameplay/weapons/PistolWeapon.h"

#include "gameplay/CombatHelpers.h"
#include "gameplay/GameBody.h"
#include "gameplay/weapons/WeaponDefinitions.h"

PistolWeapon::PistolWeapon()
{
    delay = 500.0f;
    damage = 20;
    knockback = 20.0f;
}

bool PistolWeapon::fire(Body* owner, const Vector& origin, const Vector& direction, float now)
{
    if (!isReady(now))
        return false;
    nextFireTime = now + delay;
    const Vector start = shotStart(owner, origin, direction);
    const Vector end = start + direction * range;
    Vector hit;
    // Fills in hit, which the impact and tracer calls below depend on.
    hitScanAttack(start, end, owner, &hit, knockback, scaledShotDamage(owner, damage), DamageType::pistol);
    spawnImpactEffects(hit);
    spawnTracer(start, hit);
    playWeaponSound(enemyWeapon, 5, 2, start);
    return true;
}

void PistolWeapon::applyDefinition()
{
    const PistolDefinition& def = weaponDefinitions.pistol;
    delay = def.delay;
    damage = def.damage;
    knockback = def.knockback;
    range = def.range;
}
