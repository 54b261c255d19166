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

    // EnemyBase's attributes, then "nextflip" and "headingright": without them every
    // patroller turned round at its first think after a load. A save without them reads as
    // before (turns at once).
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;

    float flipInterval;
    float nextFlip;
    float patrolSpeed;
    bool headingRight;
};
