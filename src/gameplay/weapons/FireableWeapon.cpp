/*
 * Holds the cooldown shared by the weapons. A derived fire() asks isReady first and then sets
 * nextFireTime to now + delay, so a new or reset weapon, at zero, can fire at once.
 */
#include "gameplay/weapons/FireableWeapon.h"

FireableWeapon::FireableWeapon()
    : nextFireTime(0.0f), delay(0.0f), knockback(0.0f), damage(0), range(kDefaultRange), spread(kDefaultSpread),
      enemyWeapon(false), damageType(0)
{
}

FireableWeapon::~FireableWeapon() = default;

bool FireableWeapon::fire(Body* owner, const Vector& origin, const Vector& direction, float now)
{
    return false;
}

void FireableWeapon::unfire(float now) {}

bool FireableWeapon::isReady(float now)
{
    return now >= nextFireTime;
}

void FireableWeapon::resetDelay()
{
    nextFireTime = 0.0f;
}

void FireableWeapon::applyDefinition() {}

int FireableWeapon::ammoAfterShot(int ammo)
{
    // Needs a positive count: 0 would become -1, which stands for unlimited.
    return ammo - 1;
}
