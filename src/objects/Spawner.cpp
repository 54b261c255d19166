/*
 * Creates bodies of one type from two sources, a trigger and a timer, which both end in spawn. The
 * first trigger sets active, and from then on think spawns whenever the limits and nextspawn
 * allow. The two share numspawned, numalive and nextspawn, so a triggered spawn also uses up the
 * timer's allowance and restarts its delay. Saving keeps the progress of this cycle, while the
 * settings come from the level parameters.
 */
#include "objects/Spawner.h"

#include <algorithm>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/util/Bounds.h"
#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "core/world/BodyFactory.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"
#include "objects/enemies/EnemyBase.h"
#include "objects/enemies/SpawningEnemy.h"

namespace {

const float kSpawnedSize = 16.0f;

void setDecimal(TiXmlElement* element, const char* name, float value)
{
    setStringAttribute(element, name, formatDecimal(value, 6));
}

} // namespace

Spawner::Spawner()
    : spawnlevel(1), numspawned(0), maxspawned(1), spawndelay(0.0f), nextspawn(0.0f), active(false),
      triggered(false), untriggertime(0.0f), untriggertimer(0.0f)
{
    type = "spawner";
    thinks = true;
    thinkInterval = 200.0f;
    textured = false;
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

Spawner::Spawner(const std::string& typeName) : Spawner()
{
    type = typeName;
}

Spawner::~Spawner() = default;

Body* Spawner::newInstance() const
{
    return new Spawner();
}

void Spawner::init()
{
    GameBody::init();
    reportTargetsNeverFired(this);
}

void Spawner::think(float)
{
    const float now = gameTime();
    if (triggered && untriggertime < now)
        triggered = false;
    // A maxspawned of 0 switches the timer off but not the triggers. With the default of 1, the
    // body made by the first trigger already fills the quota, so the timer adds none.
    if (!(maxspawned >= 1 && numspawned < maxspawned && active))
        return;
    // Nothing in this class lowers numalive, so a spawner at its limit waits here until the count
    // is brought down from outside.
    if (!(numalive < maxalive))
        return;
    if (nextspawn < now)
        spawn();
}

void Spawner::setParams(const std::map<std::string, std::string>& levelParams)
{
    GameBody::setParams(levelParams);
    for (const auto& entry : levelParams) {
        const std::string& name = entry.first;
        const std::string& value = entry.second;
        if (compareNoCase(name, "spawnedtype") == 0)
            spawnedtype = value;
        else if (compareNoCase(name, "spawnlevel") == 0)
            spawnlevel = EnemyBase::boundedInt(value, -EnemyBase::kMaxStoredLevel, EnemyBase::kMaxStoredLevel);
        else if (compareNoCase(name, "maxalive") == 0)
            maxalive = EnemyBase::boundedInt(value, 0, kMaxAliveLimit);
        else if (compareNoCase(name, "spawndelay") == 0)
            spawndelay = EnemyBase::boundedFloat(value, 0.0f, kMaxMilliseconds);
        else if (compareNoCase(name, "maxspawned") == 0)
            maxspawned = EnemyBase::boundedInt(value, 0, kMaxSpawnedLimit);
        else if (compareNoCase(name, "untriggertimer") == 0)
            untriggertimer = EnemyBase::boundedFloat(value, 0.0f, kMaxMilliseconds);
    }
}

void Spawner::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    if (!custom)
        return;
    nextspawn = getFloatAttribute(custom, "nextspawn");
    // Below 0 the timer would spawn far past "maxspawned", and fewer alive than none past
    // "maxalive".
    numspawned = std::max(0, getIntAttribute(custom, "numspawned"));
    // Not read from an attribute here, only raised to 0 if the state restored so far left it
    // negative.
    numalive = std::max(0, numalive);
    active = parseBool(custom->Attribute("active"));
    triggered = parseBool(custom->Attribute("triggered"));
    untriggertime = getFloatAttribute(custom, "untriggertime");
}

void Spawner::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    if (!custom)
        return;
    setDecimal(custom, "nextspawn", nextspawn);
    setIntAttribute(custom, "numspawned", numspawned);
    setBoolAttribute(custom, "active", active);
    setBoolAttribute(custom, "triggered", triggered);
    setDecimal(custom, "untriggertime", untriggertime);
}

void Spawner::trigger(GameBody*)
{
    const float now = gameTime();
    // With an untriggertimer of 3000, a trigger at 10000 locks until 13000: one at 12000 is
    // refused, one at 13000 gets through.
    if (triggered && untriggertime > now)
        return;
    active = true;
    triggered = true;
    // With a timer of 0 untriggertime is left alone; at its initial 0 it never lies ahead of the
    // clock, so each trigger gets through.
    if (untriggertimer > 0.0f)
        untriggertime = now + untriggertimer;
    // Triggers spawn past the level's limits, but not past the game's: a trigger with the
    // default timer fires five times a second while the player stands in it, and its spawner
    // filled the level with bodies until the game crawled.
    if (numalive < kMaxAliveLimit)
        spawn();
}

void Spawner::spawn()
{
    Game* game = gameplayGame();
    BodyFactory* factory = game ? game->getBodyFactory() : nullptr;
    // Failing here or at the creation below changes neither the counts nor nextspawn, so an active
    // timer simply tries again at a later think.
    if (!factory || !spawnableType(this, spawnedtype, reportedSpawnType))
        return;
    Body* body = factory->create(spawnedtype);
    if (!body)
        return;
    body->makeRectangleWhite(kSpawnedSize, kSpawnedSize);
    if (EnemyBase* enemy = dynamic_cast<EnemyBase*>(body))
        SpawningEnemy::applySpawnLevelOf(this, enemy, spawnlevel, reportedSpawnLevel);
    // The owner is set before the body enters the world, so it is never placed there without its
    // parent.
    if (GameBody* child = dynamic_cast<GameBody*>(body))
        child->setOwner(this);
    const float now = gameTime();
    // Counted from this spawn, whoever asked for it: with a spawndelay of 5000, a trigger at 12000
    // holds the timer back until after 17000.
    nextspawn = now + spawndelay;
    // Triggers spawn past every limit; the counts stop at the top of an int.
    numspawned = saturatingAdd(numspawned, 1);
    numalive = saturatingAdd(numalive, 1);
    EnemyBase::placeInWorld(body, pos);
    SpawningEnemy::spawnEffects(pos);
}
