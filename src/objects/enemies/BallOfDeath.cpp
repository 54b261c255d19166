#include "objects/enemies/BallOfDeath.h"

#include <tinyxml.h>

#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "core/world/TouchInfo.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "objects/LevelObjectValues.h"

namespace {

const float kArrivedDistance = 0.000001f;
const int kPlayerBodyKind = 1;

} // namespace

BallOfDeath::BallOfDeath()
    : stateRestored(false),
      closetime(0.0f),
      timeopen(0.0f),
      speed(0.0f),
      isopen(false),
      isopening(false),
      isclosing(false),
      xdirection(false),
      ydirection(false)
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
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "timeopen") == 0)
            timeopen = boundedLevelFloat(entry.second, kLevelTimeLimit);
        else if (compareNoCase(entry.first, "openoffset") == 0)
            readBoundedVector(entry.second, offset, kLevelDistanceLimit);
        else if (compareNoCase(entry.first, "speed") == 0)
            speed = boundedLevelFloat(entry.second, kLevelSpeedLimit);
    }
}

bool BallOfDeath::travelAlong(const Vector& direction)
{
    Vector unit = direction;
    if (!(unit.normalise() > 0.0f)) {
        vel.setXYZ(0.0f, 0.0f, 0.0f);
        return false;
    }
    const Vector v = unit * speed;
    xdirection = v.x > 0.0f;
    ydirection = v.y > 0.0f;
    vel.setXYZ(v.x, v.y, v.z);
    return true;
}

bool BallOfDeath::arrivedAt(const Vector& goal)
{
    if (xdirection ? pos.x > goal.x : pos.x < goal.x)
        pos.x = goal.x;
    if (ydirection ? pos.y > goal.y : pos.y < goal.y)
        pos.y = goal.y;
    return distance2D(pos, goal) <= kArrivedDistance;
}

void BallOfDeath::init()
{
    EnemyBase::init();
    if (stateRestored) {
        // A restored ball carries on with the journey it was saved on.
        if (isclosing)
            travelAlong(offset.negate());
        else if (isopening)
            travelAlong(offset);
        else
            vel.setXYZ(0.0f, 0.0f, 0.0f);
        return;
    }
    startpoint = pos;
    targetpos = startpoint + offset;
    // Without an offset there is nowhere to go: the ball stays where it is.
    isopening = travelAlong(offset);
}

void BallOfDeath::think(float dt)
{
    GameBody::think(dt);
    const float now = gameTime();
    if (isopen) {
        if (closetime < now && !isclosing && timeopen > 0.0f)
            isclosing = travelAlong(offset.negate());
    } else if (!isopening && !isclosing && closetime < now && timeopen > 0.0f) {
        // Rested at the start point: out again.
        isopening = travelAlong(offset);
    }
    if (isopening && arrivedAt(targetpos)) {
        closetime = now + timeopen;
        isopen = true;
        isopening = false;
        vel.setXYZ(0.0f, 0.0f, 0.0f);
    }
    if (isclosing && arrivedAt(startpoint)) {
        vel.setXYZ(0.0f, 0.0f, 0.0f);
        isopen = false;
        isclosing = false;
        closetime = now + timeopen;
    }
}

void BallOfDeath::onTouch(TouchInfo* info)
{
    if (!info || !info->other || info->other->bodyKind != kPlayerBodyKind)
        return;
    Player* player = dynamic_cast<Player*>(info->other);
    if (!player)
        return;
    const float now = gameTime();
    if (!(now > player->nextpaintime))
        return;
    player->takeDamage(kCrushDamage, DamageType::hazard);
    player->nextpaintime = now + kPainIntervalMs;
    playSoundHere(kHitSound);
}

void BallOfDeath::readState(TiXmlElement* custom)
{
    EnemyBase::readState(custom);
    if (!custom)
        return;
    getSavedVector(custom, "startpoint", startpoint, kLevelDistanceLimit);
    getSavedVector(custom, "targetpos", targetpos, kLevelDistanceLimit);
    getSavedVector(custom, "offset", offset, kLevelDistanceLimit);
    closetime = getSavedFloat(custom, "closetime", kLevelTimeLimit);
    timeopen = getSavedFloat(custom, "timeopen", kLevelTimeLimit);
    speed = getSavedFloat(custom, "speed", kLevelSpeedLimit);
    isopen = getSavedBool(custom, "isopen");
    isopening = getSavedBool(custom, "isopening");
    isclosing = getSavedBool(custom, "isclosing");
    xdirection = getSavedBool(custom, "xdirection");
    ydirection = getSavedBool(custom, "ydirection");
    stateRestored = true;
}

void BallOfDeath::writeState(TiXmlElement* custom)
{
    EnemyBase::writeState(custom);
    if (!custom)
        return;
    setVectorAttribute(custom, "startpoint", startpoint);
    setVectorAttribute(custom, "targetpos", targetpos);
    setVectorAttribute(custom, "offset", offset);
    setSavedFloat(custom, "closetime", closetime);
    setSavedFloat(custom, "timeopen", timeopen);
    setSavedFloat(custom, "speed", speed);
    setBoolAttribute(custom, "isopen", isopen);
    setBoolAttribute(custom, "isopening", isopening);
    setBoolAttribute(custom, "isclosing", isclosing);
    setBoolAttribute(custom, "xdirection", xdirection);
    setBoolAttribute(custom, "ydirection", ydirection);
}
