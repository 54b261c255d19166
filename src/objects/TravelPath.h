#pragma once
#include <map>
#include <string>

#include "core/util/Vector.h"

class Body;
class TiXmlElement;

// The to-and-fro journey shared by doors and balls of death: out from the start point by
// "openoffset" at "speed", a rest of "timeopen" ms at the far end, and back. Kinds mix this
// in next to their body base, so every member keeps the same field and attribute names.
class TravelPath {
public:
    // Reads "timeopen", "openoffset" and "speed" (names without case); other names are left alone.
    void readTravelParams(const std::map<std::string, std::string>& params);
    // Points `vel` along `direction` at the speed and notes which way it goes; false (and `vel`
    // left as it is) for a direction of no length.
    bool travelAlong(const Vector& direction, Vector& vel);
    // Puts `pos` back onto `goal` where it went past it on the way there; true once there.
    bool arriveAt(const Vector& goal, Vector& pos) const;
    // At every world step, before the world moves the body: the velocity shortened on each axis
    // where this step would carry the body past the goal of the journey under way, so that it
    // stops there instead of running on until the next think puts it back.
    void landOnGoal(const Vector& pos, Vector& vel, float dt) const;
    // Shortens `offset` so that the body (at `startpoint`) ends its journey inside the level's
    // tree; true when it had to. Beyond the tree it would be filed nowhere: never drawn, never
    // touched, and "insertion failed" at every step.
    bool keepJourneyInTree(const Body* body);
    // The journey's fields and "stateRestored"; missing ones read as false and 0.
    void readTravelState(const TiXmlElement* custom);
    void writeTravelState(TiXmlElement* custom) const;

    bool stateRestored = false;
    Vector startpoint;
    Vector targetpos;
    Vector offset;
    float closetime = 0.0f;
    float timeopen = 0.0f;
    float speed = 0.0f;
    // Reached the far end and not yet back at the start (true while on the way back).
    bool isopen = false;
    bool isopening = false;
    bool isclosing = false;
    // The travel velocity's x and y are positive; they tell which side of the goal is beyond it.
    bool xdirection = false;
    bool ydirection = false;
};
