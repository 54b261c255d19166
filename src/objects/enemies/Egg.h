#pragma once
#include <string>

#include "objects/enemies/EnemyBase.h"

class TiXmlElement;

// Lies where it falls until the player comes near in its sight, then cracks and a second
// later hatches five swarmers of its level and dies. Always active: it falls anywhere.
class Egg : public EnemyBase {
public:
    Egg();
    // Builds a factory prototype of that type name.
    explicit Egg(const std::string& typeName);

    ~Egg() override;
    Body* newInstance() const override;
    void think(float dt) override;
    void postInit() override;
    // Blood and, badly hit, gibs; no ghost and no cash.
    void spawnDeathEffects() override;
    void setLevel(int newLevel) override;
    void setLevelStats(int newLevel) override;
    int highestLevel() const override { return 2; }
    // Also whether it has cracked and when it hatches, so a save game does not make it whole.
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;

    virtual void hatch();

    bool cracked;
    float hatchTime;

    // The player cracks it from nearer than this.
    static constexpr float kCrackDistance = 200.0f;
    static constexpr float kHatchDelay = 1000.0f;
    static constexpr int kSwarmers = 5;
};
