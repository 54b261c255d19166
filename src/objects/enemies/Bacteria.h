#pragma once
#include <string>

#include "objects/enemies/BitingEnemy.h"

// A floating germ that hunts the player and multiplies: three seconds after it sees him it
// splits into two germs of the next level, up to level 4.
class Bacteria : public BitingEnemy {
public:
    Bacteria();
    // Builds a factory prototype of that type name.
    explicit Bacteria(const std::string& typeName);

    ~Bacteria() override;
    Body* newInstance() const override;
    void think(float dt) override;
    // Passes through the player; bumps into everything else.
    bool canCollideWith(Body* other) override;
    // EnemyBase's attributes, then "splitpending" and "splittime": a split scheduled before a
    // save still comes on time after the load, whether or not the player is in sight.
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;

    // Both halves take the next level; nothing from level 4 on, below level 1, or when the
    // level already holds as many germs as it may.
    virtual void split();

    // Germs in one level at most; a split beyond it does not happen.
    static int bodyBudget();

    float splitTime;
    bool splitPending;

    static constexpr int kTopLevel = 4;
    static constexpr float kSplitDelay = 3000.0f;
    // One level-1 germ grows into at most eight; room for a few placed in one level.
    static constexpr int kMaxGerms = 32;
};
