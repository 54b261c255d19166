/*
 * Gives stationary enemies their shared watch-and-shoot step, picture switching, saved aim and
 * explosion. watchAndFire looks for the player and then goes through the virtual setTarget or
 * clearTarget, so a derived kind can add its own work to either. The aim outlives a lost target
 * and is kept in the save.
 */
#include "objects/enemies/Emplacement.h"

#include <tinyxml.h>

#include "core/util/XmlUtil.h"

#include "gameplay/CombatHelpers.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/FireableWeapon.h"
#include "objects/LevelObjectValues.h"
#include "presentation/render/IRenderer.h"

Emplacement::Emplacement(const std::string& typeName, const char* idle, const char* sighted)
    : EnemyBase(typeName), idleImage(idle), sightedImage(sighted)
{
    bHasGlow = false;
    aimDirection.setXYZ(-1.0f, 0.0f, 0.0f);
    health = 100;
}

void Emplacement::onTargetAcquired()
{
    playSoundHere(kAlertSound);
}

void Emplacement::setTarget(GameBody* newTarget)
{
    if (sightedImage)
        showImage(sightedImage);
    EnemyBase::setTarget(newTarget);
}

void Emplacement::clearTarget()
{
    if (idleImage)
        showImage(idleImage);
    EnemyBase::clearTarget();
}

void Emplacement::watchAndFire(FireableWeapon& gun, float reach, float graceMs)
{
    const float now = gameTime();
    const PlayerSighting look = lookForPlayer(false, reach);
    if (!look.seen) {
        // Losing sight for a single watch drops the target, so the next sighting counts as new and
        // the grace time starts over.
        clearTarget();
        return;
    }
    setTarget(look.player);
    // A player right on top of the gun gives no direction to aim or shoot along.
    if (look.distance <= 0.0f)
        return;
    aimDirection = look.direction;
    // The target must be set first, because that is what stamps targetSince. For a player first
    // seen at 10000 with a grace of 500, a watch at 10500 still holds fire and one at 10550
    // shoots.
    if (now - targetSince > graceMs)
        gun.fire(this, pos, look.direction, now);
}

void Emplacement::spawnDeathEffects()
{
    explode(*this);
}

void Emplacement::readState(TiXmlElement* custom)
{
    EnemyBase::readState(custom);
    if (!custom || !custom->Attribute("aimdirection"))
        return;
    Vector aim;
    getSavedVector(custom, "aimdirection", aim, kLevelDistanceLimit);
    aim.w = 0.0f;
    // Only a direction: a length or none at all would stretch or lose the laser.
    if (aim.normalise() > 0.0f)
        aimDirection = aim;
}

void Emplacement::writeState(TiXmlElement* custom)
{
    EnemyBase::writeState(custom);
    if (custom)
        setVectorAttribute(custom, "aimdirection", aimDirection);
}

void Emplacement::showImage(const char* image)
{
    if (texture != image)
        setTexture(image);
}

void Emplacement::explode(GameBody& body)
{
    if (!body.showdamage)
        return;
    // The shock starts at half the height of the fire and sparks, which keeps it beneath them.
    startParticleSystemAt("explosionshock", raised(body.pos, 0.1f));
    startParticleSystemAt("explosionfire", raised(body.pos, 0.2f));
    startParticleSystemAt("explosionspark", raised(body.pos, 0.2f));
    playLevelSound(kExplosionSound, body.pos);
}

void Emplacement::restoreDrawState(IRenderer* renderer)
{
    renderer->blendAlpha();
    renderer->enableTexturing(true);
    renderer->colour4ub(255, 255, 255, 255);
}
