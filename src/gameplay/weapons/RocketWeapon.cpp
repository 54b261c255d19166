/*
 * Launches a rocket when the cooldown allows: it picks a start near the owner's edge, builds the
 * projectile, copies this weapon's numbers onto it and hands it to the world. Since the numbers
 * are copied, applyDefinition affects later launches and not rockets already flying.
 */
#include "gameplay/weapons/RocketWeapon.h"

#include "gameplay/CombatHelpers.h"
#include "gameplay/weapons/RocketProjectile.h"
#include "gameplay/weapons/WeaponDefinitions.h"

namespace {

const int kLaunchSound = 1;
const int kLaunchChannel = 2;
const float kRocketSize = 8.0f;
const float kStartInset = 4.0f;

} // namespace

RocketWeapon::RocketWeapon() : speed(400.0f), explosionDamage(110), explosionRadius(32.0f), explosionForce(3.0f)
{
    delay = 900.0f;
}

bool RocketWeapon::fire(Body* owner, const Vector& origin, const Vector& direction, float now)
{
    if (!isReady(now))
        return false;
    nextFireTime = now + delay;
    const float ownerRadius = owner ? owner->radius : 0.0f;
    // Aims for a point 4 units inside the owner's radius: with a radius of 20 that is origin +
    // direction * 16. Without an owner it lies 4 units behind origin.
    const Vector start = clearShotStart(owner, origin, origin + direction * (ownerRadius - kStartInset));

    RocketProjectile* rocket = new RocketProjectile();
    rocket->makeRectangleWhite(kRocketSize, kRocketSize);
    rocket->calculateBounds();
    rocket->setPosition(start);
    // It explodes on contact instead of pushing what it meets.
    rocket->solid = false;
    rocket->speed = speed;
    rocket->explosionDamage = static_cast<float>(explosionDamage);
    rocket->explosionRadius = explosionRadius;
    rocket->explosionForce = explosionForce;
    rocket->gravitymultiplier = 0.0f;
    // Must be set before attachTrails, which chooses the flames by it.
    rocket->noFlash = enemyWeapon;
    rocket->vel = direction * rocket->speed;
    rocket->sweepBounds(lastTickSeconds());
    rocket->attachTrails();

    // Without a Game this deletes the rocket, so it must not be touched afterwards; the sound uses
    // start instead.
    spawnProjectile(rocket, owner);
    playWeaponSound(enemyWeapon, kLaunchSound, kLaunchChannel, start);
    return true;
}

void RocketWeapon::applyDefinition()
{
    const RocketDefinition& def = weaponDefinitions.rocket;
    delay = def.delay;
    explosionDamage = def.damage;
    speed = def.speed;
    explosionRadius = def.radius;
    explosionForce = def.knockback;
}
