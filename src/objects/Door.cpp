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

} // namespace

Door::Door() : reportedNoTravel(false), reportedNoSpeed(false)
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
    readTravelParams(levelParams);
}

void Door::init()
{
    GameBody::init();
    if (!stateRestored) {
        startpoint = pos;
        if (keepJourneyInTree(this))
            reportLevelObjectProblem(this, "has an \"openoffset\" that leads out of the level; it opens to the level's edge only");
    }
}

bool Door::canCollideWith(Body* other)
{
    return !other || other->bodyKind != kClipBodyKind;
}

void Door::trigger(GameBody*)
{
    // Only a fully closed door opens.
    if (isopening || isopen)
        return;
    // Without a speed the door would jump open at its first think or never arrive, and then
    // ignore every trigger after: it stays shut instead.
    if (!(speed > 0.0f)) {
        if (!reportedNoSpeed) {
            reportDoorProblem("has no \"speed\" to travel at; it does not open");
            reportedNoSpeed = true;
        }
        return;
    }
    if (!travelAlong(offset, vel)) {
        // No direction to travel in: the door stays shut rather than moving to NaN.
        if (!reportedNoTravel) {
            reportDoorProblem("has no \"openoffset\" to travel by; it does not open");
            reportedNoTravel = true;
        }
        return;
    }
    isopening = true;
    targetpos = startpoint + offset;
}

void Door::reportDoorProblem(const std::string& problem) const
{
    const std::string message = "Door \"" + idname + "\" " + problem;
    std::cout << message << std::endl;
    consolePrint(message);
}

void Door::update(float dt)
{
    GameBody::update(dt);
    // A fast door ran past its goal for up to a think, through whatever stood beyond it.
    landOnGoal(pos, vel, dt);
}

void Door::think(float dt)
{
    GameBody::think(dt);
    const float now = gameTime();

    if (isopen && closetime < now && !isclosing && timeopen > 0.0f) {
        // The offset had a length when the door opened, so it has one now.
        if (travelAlong(offset.negate(), vel))
            isclosing = true;
    }
    if (isopening) {
        if (arriveAt(targetpos, pos)) {
            closetime = now + timeopen;
            isopen = true;
            isopening = false;
            vel.setXYZ(0, 0, 0);
        }
    }
    if (isclosing) {
        if (arriveAt(startpoint, pos)) {
            isopen = false;
            isclosing = false;
            isopening = false;
            vel.setXYZ(0, 0, 0);
        }
    }
    // A closing set out on here moves in this step, after the update's check.
    landOnGoal(pos, vel, dt);
}

void Door::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    if (custom)
        readTravelState(custom);
}

void Door::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    if (custom)
        writeTravelState(custom);
}
