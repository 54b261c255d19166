/*
 * Moves a ball back and forth between its start point and that point plus offset, with a rest at
 * each end, and hurts the player on touch. init starts the first leg and think the later ones;
 * think also notices an arrival, stops the ball and times the rest. isopening and isclosing mark a
 * leg under way, while isopen stays true from reaching the far end until the ball is back.
 */
#include "objects/enemies/BallOfDeath.h"

#include <tinyxml.h>

#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "core/world/TouchInfo.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "objects/LevelObjectValues.h"

namespace {

const int kPlayerBodyKind = 1;

} // namespace

BallOfDeath::BallOfDeath()
{
    type = "ballofdeath";
    thinks = true;
    thinkInterval = 100.0f;
    nonmassmover = true;
    gravitymultiplier = 0.0f;
    friction = 0.0f;
    restitution = 0.0f;
    takedamage = false;
    showdamage = false;
    outlined = false;
    alwaysActive = true;
}

BallOfDeath::BallOfDeath(const std::string& typeName) : BallOfDeath()
{
    type = typeName;
}

BallOfDeath::~BallOfDeath() = default;

Body* BallOfDeath::newInstance() const
{
    return new BallOfDeath();
}

void BallOfDeath::setParams(const std::map<std::string, std::string>& levelParams)
{
    EnemyBase::setParams(levelParams);
    readTravelParams(levelParams);
}

// Returns false, with the velocity cleared, when travelAlong refuses the direction. Storing the
// result in isopening or isclosing keeps a leg that could not start from being marked as under
// way.
bool BallOfDeath::setOut(const Vector& direction)
{
    if (travelAlong(direction, vel))
        return true;
    vel.setXYZ(0.0f, 0.0f, 0.0f);
    return false;
}

void BallOfDeath::init()
{
    EnemyBase::init();
    if (stateRestored) {
        // A restored ball carries on with the journey it was saved on.
        if (isclosing)
            setOut(offset.negate());
        else if (isopening)
            setOut(offset);
        else
            vel.setXYZ(0.0f, 0.0f, 0.0f);
        return;
    }
    startpoint = pos;
    if (keepJourneyInTree(this))
        reportLevelObjectProblem(this, "has an \"openoffset\" that leads out of the level; it travels to the level's edge only");
    // Worked out after keepJourneyInTree has checked the offset, so goal and direction rest on the
    // same value.
    targetpos = startpoint + offset;
    // Without an offset there is nowhere to go: the ball stays where it is.
    isopening = setOut(offset);
}

void BallOfDeath::update(float dt)
{
    EnemyBase::update(dt);
    landOnGoal(pos, vel, dt);
}

void BallOfDeath::think(float dt)
{
    GameBody::think(dt);
    const float now = gameTime();
    if (isopen) {
        // closetime ends the rest at either end. Reaching the far end at 2000 with a timeopen of
        // 1500 sets it to 3500, and the first think after that sends the ball back. With a
        // timeopen of zero or less the ball stays at the far end.
        if (closetime < now && !isclosing && timeopen > 0.0f)
            isclosing = setOut(offset.negate());
    } else if (!isopening && !isclosing && closetime < now && timeopen > 0.0f) {
        // Rested at the start point: out again.
        isopening = setOut(offset);
    }
    if (isopening && arriveAt(targetpos, pos)) {
        closetime = now + timeopen;
        isopen = true;
        isopening = false;
        vel.setXYZ(0.0f, 0.0f, 0.0f);
    }
    if (isclosing && arriveAt(startpoint, pos)) {
        vel.setXYZ(0.0f, 0.0f, 0.0f);
        isopen = false;
        isclosing = false;
        closetime = now + timeopen;
    }
    // A journey set out on here moves in this step, after the update's check.
    landOnGoal(pos, vel, dt);
}

void BallOfDeath::onTouch(TouchInfo* info)
{
    if (!info || !info->other || info->other->bodyKind != kPlayerBodyKind)
        return;
    Player* player = dynamic_cast<Player*>(info->other);
    if (!player)
        return;
    const float now = gameTime();
    // The time is kept on the player, so several balls touching him share one pause between hits.
    if (!(now > player->nextpaintime))
        return;
    player->takeDamage(kCrushDamage, DamageType::hazard);
    player->nextpaintime = now + kPainIntervalMs;
    playSoundHere(kHitSound);
}

void BallOfDeath::readState(TiXmlElement* custom)
{
    EnemyBase::readState(custom);
    if (custom)
        readTravelState(custom);
}

void BallOfDeath::writeState(TiXmlElement* custom)
{
    EnemyBase::writeState(custom);
    if (custom)
        writeTravelState(custom);
}
