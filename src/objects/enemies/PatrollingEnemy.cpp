/*
 * Moves an enemy left and right on a timer, with the turn time and the next direction kept in
 * fields that are saved and loaded after the base state.
 */
#include "objects/enemies/PatrollingEnemy.h"

#include <tinyxml.h>

#include "core/util/XmlUtil.h"
#include "objects/LevelObjectValues.h"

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
    // headingRight names the side of the coming turn, not the present walk: a first step at 100
    // sets the velocity left, makes the flag true and puts the next flip at 2100.
    vel.setXYZ(headingRight ? patrolSpeed : -patrolSpeed, 0.0f, 0.0f);
    headingRight = !headingRight;
    nextFlip = now + flipInterval;
}

void PatrollingEnemy::readState(TiXmlElement* custom)
{
    EnemyBase::readState(custom);
    if (!custom)
        return;
    nextFlip = getSavedFloat(custom, "nextflip", kLevelTimeLimit);
    headingRight = getSavedBool(custom, "headingright");
}

void PatrollingEnemy::writeState(TiXmlElement* custom)
{
    EnemyBase::writeState(custom);
    if (!custom)
        return;
    setSavedFloat(custom, "nextflip", nextFlip);
    setBoolAttribute(custom, "headingright", headingRight);
}
