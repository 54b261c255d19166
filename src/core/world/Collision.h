#pragma once
#include <vector>

#include "core/util/Vector.h"

class Body;

// Scratch tables shared by every test on a thread: one axis and one axis time per entry. They hold
// 32 entries and grow (once, not per test) for a pair of polygons that needs more.
extern thread_local std::vector<Vector> collisionAxes;
extern thread_local std::vector<float> collisionAxisTimes;

// Whether the pair tests keep and use each body's shape record (see ShapeCache); on by
// default. The record saves instructions, but in a crowd of bodies too large for the caches
// its lines cost more trips to memory than that saves.
void setShapeRecordsUsed(bool used);

// Tests and resolves one pair for a step of dt seconds. True when the bodies touched,
// solid or not; both are told through Body::touch.
bool collideBodies(Body* other, Body* mover, float dt);

// Swept separating-axis test. On true, t is the time of contact (a fraction of the step,
// or a negative depth when the polygons overlap) and normal the unit contact normal,
// pointing from the other body towards the mover.
bool polygonsCollide(float* t, const Vector* moverCorners, int moverCount, const Vector* otherCorners,
                     int otherCount, const Vector& moverPos, const Vector& otherPos, const Vector& moverMotion,
                     const Vector& otherMotion, Vector* normal);

// The test on one axis: axisTime gets the (negative, axis-scaled) depth of an overlap or
// the step fraction at which the intervals meet.
bool intervalIntersect(const Vector& axis, const Vector& offset, const Vector& relativeMotion,
                       const Vector* moverCorners, int moverCount, const Vector* otherCorners, int otherCount,
                       float* axisTime, float limit);

// Smallest and largest dot product (all four components) of the corners with the axis.
void projectPolygon(const Vector& axis, const Vector* corners, int count, float* min, float* max);

// Picks the contact axis and time from the first axisCount entries of the scratch tables.
bool findMinimumTranslation(int axisCount, float* t, Vector* normal);

// Shortens the push (px, py) that a moving immovable body (a door, a ball of death) gives a
// movable one, so that it does not drive it into fixed solid ground. The world sets it; unset,
// every push is taken whole. `context` is handed back to each call (the world that set it).
using PushLimit = void (*)(void* context, const Body* pushed, const Body* pusher, float* px, float* py);
void setPushLimit(PushLimit limit, void* context);

void respondToCollision(Body* mover, Body* other, const Vector& normal);

// Moves overlapping bodies apart by push, then respondToCollision.
void separateBodies(Body* other, const Vector& push, Body* mover);

// How a planned step of motion meets a solid body: the mover goes by (mx, my) and the other
// by (ox, oy) over the step.
struct EntryLimit {
    // Fraction of the motion after which the mover would lie deeper than the allowed depth
    // in the other; 1 when it never does within the step.
    float fraction = 1.0f;
    // The mover lies deeper than that already; (normalX, normalY) is the unit normal out of
    // the other body towards the mover along the shallowest axis.
    bool alreadyDeep = false;
    float normalX = 0.0f, normalY = 0.0f;
};

// Where two convex polygons, moving in straight lines, first overlap by more than depth on
// every axis. Ground thinner than depth can never be entered that far.
EntryLimit limitEntry(const Body* mover, float mx, float my, const Body* other, float ox, float oy, float depth);

// Where a mover going by (mx, my) over a step, while the other goes by (ox, oy), lies deeper
// than depth in the other on every axis: from fraction enter to fraction leave of the step
// (ever false when it never does; the ends are infinite for a pair that keeps its depth).
// (normalX, normalY) is the unit normal of the axis it comes in by, out of the other towards
// the mover. The world step asks it of bodies too fast to be seen inside a thin volume at the
// end of any step.
struct Crossing {
    bool ever = false;
    float enter = 0.0f, leave = 0.0f;
    float normalX = 0.0f, normalY = 0.0f;
};
Crossing crossingOf(const Body* mover, float mx, float my, const Body* other, float ox, float oy, float depth);

// limitEntry for two upright boxes (every edge along x or y), as the world step's motion limit
// asks it: the mover's two axes worked out once, the other's corners as four world extents. For
// such a pair limitEntry takes the mover's two axes and no other, so the same sums on the same
// figures give what it gives. The two look-ups are false for any shape or figure where that may
// not hold (not four corners, a slanted edge, anything not finite, ...).
struct UprightExtents {
    float x0, x1, y0, y1;
};
struct UprightMover {
    float nx[2], ny[2];  // the unit normals, in the order limitEntry takes them
    UprightExtents box;  // where it stands
};
bool uprightMover(const Body* body, UprightMover* out);
bool uprightExtents(const Body* body, UprightExtents* out);
EntryLimit uprightEntryLimit(const UprightMover& mover, const UprightExtents& other, float mx, float my, float ox,
                             float oy, float depth);
