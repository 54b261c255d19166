#pragma once
#include <string>

#include "objects/enemies/EnemyBase.h"

// An enemy that walks to and fro: every flip interval its velocity turns to the other side at
// its patrol speed. The first step turns it left at once.
class PatrollingEnemy : public EnemyBase {
public:
    explicit PatrollingEnemy(float speed);
    PatrollingEnemy(const std::string& typeName, float speed);

    // Turns when the next flip is due; otherwise leaves the velocity to steering and
    // collisions.
    void patrolStep(float now);

    float flipInterval;
    float nextFlip;
    float patrolSpeed;
    bool headingRight;
};
