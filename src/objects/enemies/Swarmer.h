#pragma once
#include <string>

#include "objects/enemies/BitingEnemy.h"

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
    // Starts its life.
    void init() override;
    // Passes through enemies and the player; bumps into the level and neutral objects.
    bool canCollideWith(Body* other) override;

    // Game time of its death of old age.
    float deathTime;

    static constexpr float kLifetime = 7000.0f;
    static constexpr float kSize = 8.0f;
};
