#include "objects/enemies/PatrollingEnemy.h"

PatrollingEnemy::PatrollingEnemy(float speed)
    : flipInterval(2000.0f), nextFlip(0.0f), patrolSpeed(speed), headingRight(false)
{
    vel.setXYZ(patrolSpeed, 0.0f, 0.0f);
}

PatrollingEnemy::PatrollingEnemy(const std::string& typeName, float speed) : PatrollingEnemy(speed)
{
    type = typeName;
}

void PatrollingEnemy::patrolStep(float now)
{
    if (!(nextFlip < now))
        return;
    vel.setXYZ(headingRight ? patrolSpeed : -patrolSpeed, 0.0f, 0.0f);
    headingRight = !headingRight;
    nextFlip = now + flipInterval;
}
