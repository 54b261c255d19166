/*
 * Switches between patrolling and a chase with timed bursts, according to whether think sees the
 * player within reach. The burst is a small cycle: nextFire opens it, nextFireEnd closes it, and
 * closing moves weaponState on to the next gun. These timers and the state are saved as they
 * stand, so a loaded game resumes in the middle of a burst. When restoring, readState must run
 * before postInit, which would otherwise replace the saved velocity.
 */
#include "objects/enemies/Destroyer.h"

#include <tinyxml.h>

#include "core/util/XmlUtil.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "objects/LevelObjectValues.h"
#include "objects/enemies/Sight.h"

namespace {

const char* const kImage = "data/images/destroyer1.png";
const float kSize = 32.0f;

} // namespace

Destroyer::Destroyer()
    : PatrollingEnemy("destroyer", kSpeed),
      nextFire(0.0f),
      nextFireEnd(0.0f),
      fireDuration(0.0f),
      fireDelay(0.0f),
      weaponState(0),
      firing(false)
{
    dropsCash = true;
    dropMin = 5;
    dropMax = 5;
    dropChance = 100;
    shotgun.enemyWeapon = true;
    rocketLauncher.enemyWeapon = true;
    grenadeLauncher.enemyWeapon = true;
    grenadeLauncher.range = FireableWeapon::kDefaultRange;
    grenadeLauncher.spread = FireableWeapon::kDefaultSpread;
    grenadeLauncher.knockback = 0.0f;
    // Levels without settings of their own still throw real grenades.
    grenadeLauncher.speed = 170.0f;
    grenadeLauncher.explosionDamage = 50;
    grenadeLauncher.explosionRadius = 32.0f;
    setTexture(kImage);
}

Destroyer::Destroyer(const std::string& typeName) : Destroyer()
{
    type = typeName;
}

Destroyer::~Destroyer() = default;

Body* Destroyer::newInstance() const
{
    return new Destroyer();
}

void Destroyer::makeRectangleWhite(float, float)
{
    Body::makeRectangleWhite(kSize, kSize);
}

void Destroyer::postInit()
{
    EnemyBase::postInit();
    patrolSpeed = kSpeed;
    if (!restored)
        vel.setXYZ(kSpeed, 0.0f, 0.0f);
    // The flag serves one call: a later postInit without a readState in between sets the starting
    // velocity again.
    restored = false;
}

void Destroyer::setLevel(int newLevel)
{
    level = newLevel;
    if (newLevel != 1)
        return;
    setTexture(kImage);
    shotgun.delay = 800.0f;
    shotgun.numshots = 4;
    shotgun.damage = 10;
    shotgun.knockback = 8.0f;
    rocketLauncher.delay = 500.0f;
    rocketLauncher.speed = 400.0f;
    rocketLauncher.explosionDamage = 20;
    rocketLauncher.explosionRadius = 64.0f;
    rocketLauncher.explosionForce = 1.0f;
    grenadeLauncher.delay = 500.0f;
    grenadeLauncher.speed = 170.0f;
    grenadeLauncher.explosionDamage = 50;
    grenadeLauncher.explosionRadius = 32.0f;
}

void Destroyer::setLevelStats(int newLevel)
{
    if (newLevel == 1)
        health = 1250;
}

FireableWeapon& Destroyer::currentWeapon()
{
    // States 1 and 2 are named and the rest fall to rockets, so the function has a weapon to
    // return for whatever number it meets.
    if (weaponState == 1)
        return grenadeLauncher;
    if (weaponState == 2)
        return shotgun;
    return rocketLauncher;
}

void Destroyer::think(float dt)
{
    GameBody::think(dt);
    if (inlimbo)
        return;
    const float now = gameTime();
    const PlayerSighting look = lookForPlayer(false, kReach);
    // Losing sight does not end a burst; its deadlines simply run on. If one due to end at 4000 is
    // interrupted and the player is seen again at 6000, no shot is fired in that step: the burst
    // is closed, the weapon changes and the next burst waits until after 7000.
    if (!look.seen) {
        patrolStep(now);
        return;
    }
    steerTowards(vel, look.direction, patrolSpeed, patrolSpeed);
    // Both tests are needed: nextFire stays in the past during a burst, and without `firing` each
    // step would push the end further away. A burst opened at 1000 fires until 4000, and the next
    // opens after 5000.
    if (nextFire < now && !firing) {
        fireDuration = kBurstMs;
        fireDelay = kPauseMs;
        firing = true;
        nextFireEnd = now + fireDuration;
    }
    // This follows the opening above, so the step that starts a burst can already fire.
    if (now < nextFireEnd && look.distance > 0.0f)
        currentWeapon().fire(this, pos, look.direction, now);
    if (nextFireEnd < now && firing) {
        weaponState = weaponState >= 2 ? 0 : weaponState + 1;
        firing = false;
        nextFire = now + fireDelay;
    }
}

void Destroyer::readState(TiXmlElement* custom)
{
    PatrollingEnemy::readState(custom);
    if (!custom)
        return;
    restored = true;
    nextFire = getSavedFloat(custom, "nextfire", kLevelTimeLimit);
    nextFireEnd = getSavedFloat(custom, "nextfireend", kLevelTimeLimit);
    fireDuration = getSavedFloat(custom, "nextfireduration", kLevelTimeLimit);
    fireDelay = getSavedFloat(custom, "nextfiredelay", kLevelTimeLimit);
    const int state = getIntAttribute(custom, "weaponstate");
    // A saved number outside 0 to 2 starts again with rockets.
    weaponState = state >= 0 && state <= 2 ? state : 0;
    firing = getSavedBool(custom, "firing");
}

void Destroyer::writeState(TiXmlElement* custom)
{
    PatrollingEnemy::writeState(custom);
    if (!custom)
        return;
    setSavedFloat(custom, "nextfire", nextFire);
    setSavedFloat(custom, "nextfireend", nextFireEnd);
    setSavedFloat(custom, "nextfireduration", fireDuration);
    setSavedFloat(custom, "nextfiredelay", fireDelay);
    setIntAttribute(custom, "weaponstate", weaponState);
    setBoolAttribute(custom, "firing", firing);
}
