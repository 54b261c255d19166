#pragma once
#include <map>
#include <string>

#include "gameplay/GameBody.h"

class TiXmlElement;

// An invisible level object that makes bodies of one type name at its position: one at once
// each time it is triggered and, once triggered, more on a timer while fewer than maxalive of
// them are alive and fewer than maxspawned have been made. What it makes are its children.
class Spawner : public GameBody {
public:
    Spawner();
    // Builds a factory prototype of that type name.
    explicit Spawner(const std::string& typeName);

    ~Spawner() override;
    Body* newInstance() const override;
    // Tells the level's author of "targets" given to it: it never fires them.
    void init() override;
    void think(float dt) override;
    // "spawnedtype", "spawnlevel", "maxalive", "spawndelay", "maxspawned", "untriggertimer".
    void setParams(const std::map<std::string, std::string>& params) override;
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    // Starts the timer and spawns one at once, unless the trigger lock holds or kMaxAliveLimit
    // of its bodies are alive.
    void trigger(GameBody* activator) override;
    bool answersTriggers() const override { return true; }

    virtual void spawn();

    std::string spawnedtype;
    // A misspelt "spawnedtype", or a "spawnlevel" its kind does not have, is reported once, not
    // at every spawn.
    bool reportedSpawnType = false;
    bool reportedSpawnLevel = false;
    int spawnlevel;
    int numspawned;
    int maxspawned;
    float spawndelay;
    float nextspawn;
    bool active;
    bool triggered;
    float untriggertime;
    float untriggertimer;

    // Bodies alive at once, and bodies made by the timer; more would flood the level.
    static constexpr int kMaxAliveLimit = 64;
    static constexpr int kMaxSpawnedLimit = 100000;
    // A day of game time; longer times mean never.
    static constexpr float kMaxMilliseconds = 86400000.0f;
};
