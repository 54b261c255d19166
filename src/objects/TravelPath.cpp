/*
 * Does the arithmetic of a straight journey between two points for a body that its owner moves.
 * travelAlong sets the velocity and the direction flags, landOnGoal trims that velocity before a
 * step, and arriveAt corrects the position and tells whether the goal is reached. The latter
 * relies on the flags of the last travelAlong, so that call has to come first or the flags must be
 * restored from a save. Position and velocity belong to the caller and are passed in; the phase
 * flags are read here, but apart from loading a save they are left for the owner to set.
 */
#include "objects/TravelPath.h"

#include <algorithm>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/world/Body.h"
#include "core/world/QuadTree.h"
#include "gameplay/GameplaySingleton.h"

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
    // Written as a negated comparison so that a NaN length is refused along with zero.
    if (!(unit.normalise() > 0.0f))
        return false;
    const Vector v = unit * speed;
    // Direction (3, 4) at speed 10 gives the velocity (6, 8) and both flags true. An axis without
    // movement gets false, the same as a negative one.
    xdirection = v.x > 0.0f;
    ydirection = v.y > 0.0f;
    vel.setXYZ(v.x, v.y, v.z);
    return true;
}

bool TravelPath::arriveAt(const Vector& goal, Vector& pos) const
{
    // Each axis is clamped on its own. Going right to x = 100, a position of 103 becomes 100,
    // while 97 is left alone and the journey is not over yet.
    if (xdirection ? pos.x > goal.x : pos.x < goal.x)
        pos.x = goal.x;
    if (ydirection ? pos.y > goal.y : pos.y < goal.y)
        pos.y = goal.y;
    return distance2D(pos, goal) <= kArrivedDistance;
}

void TravelPath::landOnGoal(const Vector& pos, Vector& vel, float dt) const
{
    // A step of zero or less would break the division below, and a resting body has no goal to
    // stop at.
    if (!(dt > 0.0f) || !(isopening || isclosing))
        return;
    const Vector& goal = isclosing ? startpoint : targetpos;
    // At 95 with the goal at 100, velocity 1000 and a step of 0.01 would reach 105, so the
    // velocity becomes 5 / 0.01 = 500 and the step ends on the goal. An axis that falls short or
    // stands still keeps its velocity.
    auto land = [dt](float at, float to, float& v) {
        const float next = at + v * dt;
        if ((v > 0.0f && next > to) || (v < 0.0f && next < to))
            v = (to - at) / dt;
    };
    land(pos.x, goal.x, vel.x);
    land(pos.y, goal.y, vel.y);
}

bool TravelPath::keepJourneyInTree(const Body* body)
{
    Game* game = gameplayGame();
    if (!game || !body || body->worldVertices.empty() || !(game->quadTree.halfSize > 0.0f))
        return false;
    const QuadTree& tree = game->quadTree;
    // A unit inside the tree's edges, so that rounding keeps the body filed at the far end.
    const float reach = tree.halfSize - 1.0f;
    // Extents of the body around its position. Starting from zero makes them include the position
    // itself, so left and below are at most 0, right and above at least 0.
    float left = 0.0f, right = 0.0f, below = 0.0f, above = 0.0f;
    for (const Vector& v : body->worldVertices) {
        left = std::min(left, v.x - body->pos.x);
        right = std::max(right, v.x - body->pos.x);
        below = std::min(below, v.y - body->pos.y);
        above = std::max(above, v.y - body->pos.y);
    }
    // The share of the offset that the body can travel on one axis before its edge meets the tree's.
    auto share = [](float from, float by, float lowest, float highest) {
        // With the tree centred on 0, a reach of 1000 and a right extent of 20, the position may
        // go up to 980. From 900 with an offset of 160 the share is 80 / 160 = 0.5.
        if (by > 0.0f)
            return (highest - from) / by;
        if (by < 0.0f)
            return (lowest - from) / by;
        // No movement on this axis, so it sets no limit, and the division by zero is avoided.
        return 1.0f;
    };
    float s = std::min(share(startpoint.x, offset.x, tree.centre.x - reach - left, tree.centre.x + reach - right),
                       share(startpoint.y, offset.y, tree.centre.y - reach - below, tree.centre.y + reach - above));
    if (!(s < 1.0f))
        return false;
    // A body that starts beyond the edge it is heading for gets a negative share, which would send
    // it backwards; it stays where it is instead.
    s = std::max(s, 0.0f);
    // The same factor on all axes shortens the journey without turning it.
    offset.setXYZ(offset.x * s, offset.y * s, offset.z * s);
    return true;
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
    // arriveAt needs these to judge a journey resumed midway, since the goal alone does not tell
    // from which side the body comes.
    xdirection = getSavedBool(custom, "xdirection");
    ydirection = getSavedBool(custom, "ydirection");
    // Set even when attributes were missing and their fields fell back to defaults.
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
