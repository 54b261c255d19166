/*
 * Hits around the origin in one go, ignoring the direction. The damage code is a field, so a
 * carrier can deal another kind of damage with the same blow.
 */
#include "gameplay/weapons/MeleeWeapon.h"

#include "gameplay/CombatHelpers.h"
#include "gameplay/GameBody.h"

MeleeWeapon::MeleeWeapon() : radius(32.0f)
{
    delay = 900.0f;
    damage = 5;
    damageType = DamageType::melee;
}

bool MeleeWeapon::fire(Body* owner, const Vector& origin, const Vector& direction, float now)
{
    if (!isReady(now))
        return false;
    nextFireTime = now + delay;
    radiusDamage(origin, owner, radius, knockback, scaledShotDamage(owner, damage), damageType);
    playWeaponSound(enemyWeapon, 36, 2, origin);
    Vector at = origin;
    at.z += 0.1f;
    startParticleSystemAt("explosionshock", at);
    return true;
}
