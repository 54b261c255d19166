#include "objects/Door.h"

#include <iostream>

#include <tinyxml.h>

#include "core/console/Console.h"
#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/Clip.h"
#include "objects/LevelObjectValues.h"

namespace {

const float kDoorThinkInterval = 100.0f;
// Closer than this in x and y counts as arrived.
const float kArrivedDistance = 0.000001f;

} // namespace

Door::Door()
    : stateRestored(false),
      closetime(0.0f),
      timeopen(0.0f),
      speed(0.0f),
      isopen(false),
      isopening(false),
      isclosing(false),
      xdirection(false),
      ydirection(false),
      reportedNoTravel(false)
{
    type = "door";
    thinks = true;
    thinkInterval = kDoorThinkInterval;
    // Moves by its velocity even when the level made it immovable.
    nonmassmover = true;
    gravitymultiplier = 0.0f;
    friction = 0.0f;
    restitution = 0.0f;
    showdamage = false;
    // The level's texture repeats over a long door instead of stretching.
    clampTexture = false;
}

Door::Door(const std::string& typeName) : Door()
{
    type = typeName;
}

Door::~Door() = default;

Body* Door::newInstance() const
{
    return new Door();
}

void Door::setParams(const std::map<std::string, std::string>& levelParams)
{
    GameBody::setParams(levelParams);
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "timeopen") == 0)
            timeopen = boundedLevelFloat(entry.second, kLevelTimeLimit);
        else if (compareNoCase(entry.first, "openoffset") == 0)
            readBoundedVector(entry.second, offset, kLevelDistanceLimit);
        else if (compareNoCase(entry.first, "speed") == 0)
            speed = boundedLevelFloat(entry.second, kLevelSpeedLimit);
    }
}

void Door::init()
{
    GameBody::init();
    if (!stateRestored)
        startpoint = pos;
}

bool Door::canCollideWith(Body* other)
{
    return !other || other->bodyKind != kClipBodyKind;
}

bool Door::travelAlong(const Vector& direction)
{
    Vector unit = direction;
    if (!(unit.normalise() > 0.0f))
        return false;
    const Vector v = unit * speed;
    xdirection = v.x > 0.0f;
    ydirection = v.y > 0.0f;
    vel.setXYZ(v.x, v.y, v.z);
    return true;
}

void Door::trigger(GameBody*)
{
    // Only a fully closed door opens.
    if (isopening || isopen)
        return;
    if (!travelAlong(offset)) {
        // No direction to travel in: the door stays shut rather than moving to NaN.
        if (!reportedNoTravel) {
            const std::string message =
                "Door \"" + idname + "\" has no \"openoffset\" to travel by; it does not open";
            std::cout << message << std::endl;
            consolePrint(message);
            reportedNoTravel = true;
        }
        return;
    }
    isopening = true;
    targetpos = startpoint + offset;
}

void Door::clampOnto(const Vector& goal)
{
    if (xdirection ? pos.x > goal.x : pos.x < goal.x)
        pos.x = goal.x;
    if (ydirection ? pos.y > goal.y : pos.y < goal.y)
        pos.y = goal.y;
}

void Door::think(float dt)
{
    GameBody::think(dt);
    const float now = gameTime();

    if (isopen && closetime < now && !isclosing && timeopen > 0.0f) {
        // The offset had a length when the door opened, so it has one now.
        if (travelAlong(offset.negate()))
            isclosing = true;
    }
    if (isopening) {
        clampOnto(targetpos);
        if (distance2D(pos, targetpos) <= kArrivedDistance) {
            closetime = now + timeopen;
            isopen = true;
            isopening = false;
            vel.setXYZ(0, 0, 0);
        }
    }
    if (isclosing) {
        clampOnto(startpoint);
        if (distance2D(pos, startpoint) <= kArrivedDistance) {
            isopen = false;
            isclosing = false;
            isopening = false;
            vel.setXYZ(0, 0, 0);
        }
    }
}

void Door::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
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

void Door::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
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
