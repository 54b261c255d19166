/*
 * Drives a patroller that brings objects into the level at intervals. Each active think moves it
 * and then asks readyToSpawn(); a subclass's spawnOffspring() makes the object and calls adopt(),
 * which raises the count and restarts the delay. If that hook returns without adopting, the
 * spawner stays ready and tries again at the next think. After a load the count is rebuilt from
 * the child list before the readiness check.
 */
#include "objects/enemies/SpawningEnemy.h"

#include <tinyxml.h>

#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"
#include "presentation/sound/ISound.h"

namespace {

const int kSpawnSound = 19;

} // namespace

SpawningEnemy::SpawningEnemy(const std::string& typeName, float spawnDelayMs)
    : PatrollingEnemy(typeName, kPatrolSpeed), spawnDelay(spawnDelayMs), nextSpawn(0.0f), spawnLevel(1)
{
    dropsCash = true;
    dropMin = 1;
    dropMax = 2;
    dropChance = 50;
}

void SpawningEnemy::think(float dt)
{
    GameBody::think(dt);
    if (inlimbo)
        return;
    const float now = gameTime();
    patrolStep(now);
    if (recountOffspring) {
        // By now every saved offspring has found its way back to this body.
        recountOffspring = false;
        numalive = static_cast<int>(children.size());
    }
    if (readyToSpawn(now))
        spawnOffspring(now);
}

void SpawningEnemy::makeRectangleWhite(float, float)
{
    EnemyBase::makeRectangleWhite(kSize, kSize);
}

void SpawningEnemy::setParams(const std::map<std::string, std::string>& levelParams)
{
    EnemyBase::setParams(levelParams);
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "maxalive") == 0)
            maxalive = boundedInt(entry.second, 0, kMaxAliveLimit);
        else if (compareNoCase(entry.first, "spawndelay") == 0)
            spawnDelay = boundedFloat(entry.second, 0.0f, kMaxSpawnDelay);
        else if (compareNoCase(entry.first, "spawnlevel") == 0)
            spawnLevel = boundedInt(entry.second, -kMaxStoredLevel, kMaxStoredLevel);
    }
}

bool SpawningEnemy::canCollideWith(Body* other)
{
    // A body that is not a GameBody gives a null cast and so still collides.
    const GameBody* body = dynamic_cast<const GameBody*>(other);
    return !(body && body->owner == this);
}

void SpawningEnemy::readState(TiXmlElement* custom)
{
    PatrollingEnemy::readState(custom);
    if (!custom)
        return;
    nextSpawn = getFloatAttribute(custom, "nextspawn");
    // For example, -5 becomes 0, which stops spawning, and 500 becomes 64.
    maxalive = maxalive < 0 ? 0 : (maxalive > kMaxAliveLimit ? kMaxAliveLimit : maxalive);
    recountOffspring = true;
}

void SpawningEnemy::writeState(TiXmlElement* custom)
{
    PatrollingEnemy::writeState(custom);
    if (!custom)
        return;
    setStringAttribute(custom, "nextspawn", formatDecimal(nextSpawn, 6));
}

bool SpawningEnemy::readyToSpawn(float now) const
{
    // Both comparisons are strict: with maxalive 3 a spawn is allowed at numalive 2 but not at 3,
    // and one due at exactly `now` waits for a later think.
    return numalive < maxalive && nextSpawn < now;
}

void SpawningEnemy::adopt(GameBody* child, float now)
{
    child->setOwner(this);
    // The wait counts from this spawn, not from when it was due, so a late spawn is not followed
    // by a burst to catch up.
    nextSpawn = now + spawnDelay;
    numalive += 1;
}

void SpawningEnemy::spawnEffects(const Vector& at)
{
    startParticleSystemAt("itemrespawn2", raised(at));
    if (ISound* sound = gameplaySound())
        sound->playKeyAt(kSpawnSound, at, 0);
}

void SpawningEnemy::applySpawnLevel(EnemyBase* child)
{
    applySpawnLevelOf(this, child, spawnLevel, reportedSpawnLevel);
}

void SpawningEnemy::applySpawnLevelOf(const Body* spawner, EnemyBase* child, int level, bool& reported)
{
    const int top = child->highestLevel();
    // A top of 0 or less skips the report. With a top of 3, levels 0 and 4 are reported and 1 to 3
    // pass silently; applyLevel() is called either way.
    if (!reported && top > 0 && (level < 1 || level > top)) {
        reported = true;
        const std::string known = top == 1 ? "level 1 only" : "levels 1 to " + std::to_string(top);
        reportLevelObjectProblem(spawner, "spawns \"" + child->type + "\" at \"spawnlevel\" " + std::to_string(level) +
                                              ", but that kind has " + known +
                                              "; they keep the health, weapons and pictures they were made with");
    }
    child->applyLevel(level);
}
