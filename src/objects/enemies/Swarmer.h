#pragma once
#include <string>

#include "objects/enemies/BitingEnemy.h"

class TiXmlElement;

// The small biter that hatches from eggs: lives seven seconds, chases a player it sees
// close by and bites him.
class Swarmer : public BitingEnemy {
public:
    Swarmer();
    // Builds a factory prototype of that type name.
    explicit Swarmer(const std::string& typeName);

    ~Swarmer() override;
    Body* newInstance() const override;
    // 8 by 8 whatever is asked.
    void makeRectangleWhite(float w, float h) override;
    void think(float dt) override;
    // Starts its life, unless a save game brought it.
    void init() override;
    // Passes through enemies and the player; bumps into the level and neutral objects.
    bool canCollideWith(Body* other) override;
    // EnemyBase's attributes, then "lifeend". A save game's objects are linked before its
    // clock is back, so a life started there ran by the clock of whatever was played before
    // the load: the swarmers lived on for minutes, or died at once.
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;

    // Game time of its death of old age.
    float deathTime;
    // Loaded from a save game: the first think holds the saved death time to one whole life
    // from then, or gives a whole life to a save that has none.
    bool restored = false;
    bool savedDeathTime = false;

    static constexpr float kLifetime = 7000.0f;
    static constexpr float kSize = 8.0f;
};
