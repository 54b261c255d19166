/*
 * Fires scattered instant rays in quick succession, each drawn as a beam from the start to the
 * point hit. Damage is scaled by the owner at the moment of the shot.
 */
#include "gameplay/weapons/PlasmaWeapon.h"

#include "gameplay/CombatHelpers.h"
#include "gameplay/GameBody.h"
#include "gameplay/weapons/WeaponDefinitions.h"

PlasmaWeapon::PlasmaWeapon()
{
    // Allows about 15 shots a second.
    delay = 66.0f;
    damage = 5;
    knockback = 10.0f;
}

bool PlasmaWeapon::fire(Body* owner, const Vector& origin, const Vector& direction, float now)
{
    if (!isReady(now))
        return false;
    nextFireTime = now + delay;
    const Vector start = shotStart(owner, origin, direction);
    // The scatter applies at full range: 800 over 8096 is about a tenth of the distance, so near
    // targets are missed by less.
    const Vector end = spreadShotEnd(start + direction * range, direction, spread);
    Vector hit;
    hitScanAttack(start, end, owner, &hit, knockback, scaledShotDamage(owner, damage), DamageType::plasma);
    spawnBeam("plasma", start, hit);
    playWeaponSound(enemyWeapon, 23, 3, start);
    return true;
}

void PlasmaWeapon::applyDefinition()
{
    const PlasmagunDefinition& def = weaponDefinitions.plasmagun;
    delay = def.delay;
    damage = def.damage;
    knockback = def.knockback;
    range = def.range;
    spread = def.spread;
}
