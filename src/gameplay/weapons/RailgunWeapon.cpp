/*
 * Fires one instant beam per shot: the cooldown is checked and restarted, the damage is scaled for
 * the owner, and the beam is drawn from the shot's start to the point the piercing trace reports.
 * applyDefinition replaces the constructor's numbers with the shared railgun record.
 */
#include "gameplay/weapons/RailgunWeapon.h"

#include "gameplay/CombatHelpers.h"
#include "gameplay/weapons/WeaponDefinitions.h"

RailgunWeapon::RailgunWeapon()
{
    delay = 1000.0f;
    damage = 100;
    knockback = 60.0f;
}

bool RailgunWeapon::fire(Body* owner, const Vector& origin, const Vector& direction, float now)
{
    if (!isReady(now))
        return false;
    // Moved on after the readiness test, so a refused call does not lengthen the wait.
    nextFireTime = now + delay;
    const Vector start = shotStart(owner, origin, direction);
    const Vector end = start + direction * range;
    Vector hit;
    piercingHitScanAttack(start, end, owner, &hit, knockback, scaledShotDamage(owner, damage));
    spawnBeam("rail", start, hit);
    playWeaponSound(enemyWeapon, 4, 2, start);
    return true;
}

void RailgunWeapon::applyDefinition()
{
    const RailgunDefinition& def = weaponDefinitions.railgun;
    delay = def.delay;
    damage = def.damage;
    knockback = def.knockback;
    range = def.range;
}
