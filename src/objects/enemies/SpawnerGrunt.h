#pragma once
#include <map>
#include <string>

#include "objects/enemies/SpawningEnemy.h"

// A slow patroller that sets down objects of its "spawntype" 32 units away, one per spawn
// delay while fewer than "maxalive" of them are alive. It does not fight itself.
class SpawnerGrunt : public SpawningEnemy {
public:
    SpawnerGrunt();
    // Builds a factory prototype of that type name.
    explicit SpawnerGrunt(const std::string& typeName);

    ~SpawnerGrunt() override;
    Body* newInstance() const override;
    void spawnOffspring(float now) override;
    // "spawntype" besides the spawning settings.
    void setParams(const std::map<std::string, std::string>& params) override;
    void setLevel(int newLevel) override;

    std::string spawnType;
    // A misspelt "spawntype" is reported once, not at every think.
    bool reportedSpawnType = false;

    // How far from its centre offspring is set down.
    static constexpr float kSpawnDistance = 32.0f;
};
