#pragma once
#include <map>
#include <string>

#include "objects/enemies/PatrollingEnemy.h"

class TiXmlElement;

// A slow patroller that brings offspring into the level (the spawner grunt, the egg layer):
// it is always 32 by 32, its offspring pass through it, and it spawns while fewer than
// maxalive of them are alive and its spawn delay has run out.
class SpawningEnemy : public PatrollingEnemy {
public:
    SpawningEnemy(const std::string& typeName, float spawnDelayMs);

    // Patrols, and brings in one offspring when there is room and the delay is over.
    void think(float dt) override;
    // 32 by 32 whatever is asked.
    void makeRectangleWhite(float w, float h) override;
    // "maxalive", "spawndelay", "spawnlevel".
    void setParams(const std::map<std::string, std::string>& params) override;
    // Its own offspring pass through it.
    bool canCollideWith(Body* other) override;
    // A saved "maxalive" is held to the limit, and "numalive" is taken from the offspring the
    // save brought back: a save that counted fewer (or less than none) let the body fill the
    // level with more offspring than its limit, and one whose offspring did not load kept
    // their places empty for good.
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;

    // One offspring into the level; called by think when it is due.
    virtual void spawnOffspring(float now) = 0;
    // A free place and the delay over.
    bool readyToSpawn(float now) const;
    // The bookkeeping of one spawn: `child` becomes its offspring and the next spawn waits.
    void adopt(GameBody* child, float now);
    // The flash and sound where offspring appears.
    static void spawnEffects(const Vector& at);
    // Gives new offspring the spawn level; the first one of a kind that has no such level tells
    // the level's author.
    void applySpawnLevel(EnemyBase* child);
    // The same for any spawning object: `reported` keeps it to one report per spawner.
    static void applySpawnLevelOf(const Body* spawner, EnemyBase* child, int level, bool& reported);

    float spawnDelay;
    float nextSpawn;
    int spawnLevel;
    bool reportedSpawnLevel = false;
    // Loaded from a save game: the first think counts the offspring again.
    bool recountOffspring = false;

    static constexpr float kSize = 32.0f;
    static constexpr float kPatrolSpeed = 32.0f;
    // Offspring alive at once; more would flood the level.
    static constexpr int kMaxAliveLimit = 64;
    // A day of game time; longer delays mean never.
    static constexpr float kMaxSpawnDelay = 86400000.0f;
};
