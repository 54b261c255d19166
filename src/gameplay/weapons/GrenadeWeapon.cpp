/*
 * Launches a grenade that carries its own blast numbers and fuse. Speed, blast damage and radius
 * come from this weapon's fields, while lifetime, mass and bounce are read from weaponDefinitions
 * at each throw. After the launch the projectile decides by itself when to explode.
 */
#include "gameplay/weapons/GrenadeWeapon.h"

#include "gameplay/CombatHelpers.h"
#include "gameplay/weapons/GrenadeProjectile.h"
#include "gameplay/weapons/WeaponDefinitions.h"

namespace {

const int kLaunchSound = 2;
const int kLaunchChannel = 2;
const float kGrenadeSize = 8.0f;
// Starts just inside the thrower's rim.
const float kStartInset = 8.0f;
// Masses up to this count as none, which avoids a division by zero; a mass of 5 gives an inverse
// of 0.2.
const float kMinMass = 1e-7f;

} // namespace

GrenadeWeapon::GrenadeWeapon() : speed(0.0f), explosionDamage(0), explosionRadius(0.0f)
{
    delay = 800.0f;
}

bool GrenadeWeapon::fire(Body* owner, const Vector& origin, const Vector& direction, float now)
{
    if (!isReady(now))
        return false;
    nextFireTime = now + delay;
    const float ownerRadius = owner ? owner->radius : 0.0f;
    // With an owner radius of 20 the wanted start lies 12 units along the direction.
    const Vector start = clearShotStart(owner, origin, origin + direction * (ownerRadius - kStartInset));
    const GrenadeDefinition& def = weaponDefinitions.grenade;

    GrenadeProjectile* grenade = new GrenadeProjectile();
    grenade->makeRectangleWhite(kGrenadeSize, kGrenadeSize);
    grenade->calculateBounds();
    grenade->setPosition(start);
    grenade->solid = true;
    grenade->speed = speed;
    // Passed on unscaled: explode() applies the owner's damage factor, and scaling here too would
    // count it twice.
    grenade->explosionDamage = static_cast<float>(explosionDamage);
    grenade->explosionRadius = explosionRadius;
    grenade->lifetime = def.lifetime;
    grenade->mass = def.mass;
    // A weightless grenade from the file stays where it was thrown until its fuse runs out.
    grenade->invMass = def.mass <= kMinMass ? 0.0f : 1.0f / def.mass;
    grenade->restitution = def.bounceenergy;
    grenade->gravitymultiplier = 1.0f;
    grenade->noFlash = enemyWeapon;
    grenade->vel = direction * grenade->speed;
    // An absolute game time: thrown at 10000 with a lifetime of 3000, it goes off at the first
    // think after 13000.
    grenade->explodeTime = now + grenade->lifetime;
    grenade->sweepBounds(lastTickSeconds());
    grenade->attachTrails();

    // Hands the grenade over, and deletes it if there is no game, so it must not be used below
    // this call.
    spawnProjectile(grenade, owner);
    playWeaponSound(enemyWeapon, kLaunchSound, kLaunchChannel, start);
    return true;
}

void GrenadeWeapon::applyDefinition()
{
    const GrenadeDefinition& def = weaponDefinitions.grenade;
    delay = def.delay;
    damage = def.damage;
    // The blast uses this copy; fire() does not read damage.
    explosionDamage = def.damage;
    speed = def.speed;
    explosionRadius = def.radius;
}
