#pragma once
#include <string>

#include "objects/enemies/SpawningEnemy.h"

// A slow patroller that lays eggs, one per spawn delay while fewer than maxalive of them
// exist, throwing each at the player when it sees him close by. Always active.
class EggLayer : public SpawningEnemy {
public:
    EggLayer();
    // Builds a factory prototype of that type name.
    explicit EggLayer(const std::string& typeName);

    ~EggLayer() override;
    Body* newInstance() const override;
    void spawnOffspring(float now) override;
    void setLevel(int newLevel) override;
    void setLevelStats(int newLevel) override;
    int highestLevel() const override { return 1; }

    // Eggs are thrown at a seen player nearer than this.
    static constexpr float kThrowRange = 290.0f;
    static constexpr float kThrowSpeed = 300.0f;
    // An egg laid for no one in sight rolls out this far from the centre.
    static constexpr float kDropOffset = 8.0f;
};
