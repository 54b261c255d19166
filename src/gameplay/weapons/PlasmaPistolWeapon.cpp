/*
 * Launches a bolt that deals its damage by exploding, not by a ray. The weapon supplies the
 * cooldown, start point and damage; the bolt's own default speed sets its velocity.
 */
#include "gameplay/weapons/PlasmaPistolWeapon.h"

#include "gameplay/CombatHelpers.h"
#include "gameplay/weapons/PlasmaPistolProjectile.h"

namespace {

const int kLaunchSound = 34;
const int kLaunchChannel = 3;
const float kBoltSize = 8.0f;
// Starts just outside the shooter's rim.
const float kStartOffset = 2.0f;

} // namespace

PlasmaPistolWeapon::PlasmaPistolWeapon()
{
    delay = 500.0f;
    // There is no applyDefinition here, so damage stays zero until the weapon's user sets it.
    damage = 0;
    knockback = 0.0f;
}

bool PlasmaPistolWeapon::fire(Body* owner, const Vector& origin, const Vector& direction, float now)
{
    if (!isReady(now))
        return false;
    nextFireTime = now + delay;
    const float ownerRadius = owner ? owner->radius : 0.0f;
    // An owner radius of 16 puts the wanted start 18 units ahead.
    const Vector start = clearShotStart(owner, origin, origin + direction * (ownerRadius + kStartOffset));

    PlasmaPistolProjectile* bolt = new PlasmaPistolProjectile();
    bolt->makeRectangleWhite(kBoltSize, kBoltSize);
    bolt->calculateBounds();
    bolt->setPosition(start);
    bolt->solid = false;
    bolt->visible = false;
    bolt->explosionDamage = static_cast<float>(damage);
    bolt->gravitymultiplier = 0.0f;
    // Moves outside the physics.
    bolt->constantvelocity = direction * bolt->speed;
    // Must follow setPosition and constantvelocity, since the trail starts from the one and drifts
    // by the other.
    bolt->attachTrails();

    // May delete the bolt, so the sound uses start instead.
    spawnProjectile(bolt, owner);
    playWeaponSound(enemyWeapon, kLaunchSound, kLaunchChannel, start);
    return true;
}
