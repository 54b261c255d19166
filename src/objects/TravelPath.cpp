#include "objects/TravelPath.h"

#include <tinyxml.h>

#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "objects/LevelObjectValues.h"

namespace {

// Closer than this in x and y counts as arrived.
const float kArrivedDistance = 0.000001f;

} // namespace

void TravelPath::readTravelParams(const std::map<std::string, std::string>& params)
{
    for (const auto& entry : params) {
        if (compareNoCase(entry.first, "timeopen") == 0)
            timeopen = boundedLevelFloat(entry.second, kLevelTimeLimit);
        else if (compareNoCase(entry.first, "openoffset") == 0)
            readBoundedVector(entry.second, offset, kLevelDistanceLimit);
        else if (compareNoCase(entry.first, "speed") == 0)
            speed = boundedLevelFloat(entry.second, kLevelSpeedLimit);
    }
}

bool TravelPath::travelAlong(const Vector& direction, Vector& vel)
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

bool TravelPath::arriveAt(const Vector& goal, Vector& pos) const
{
    if (xdirection ? pos.x > goal.x : pos.x < goal.x)
        pos.x = goal.x;
    if (ydirection ? pos.y > goal.y : pos.y < goal.y)
        pos.y = goal.y;
    return distance2D(pos, goal) <= kArrivedDistance;
}

void TravelPath::readTravelState(const TiXmlElement* custom)
{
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

void TravelPath::writeTravelState(TiXmlElement* custom) const
{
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
