#pragma once
#include "core/util/Vector.h"

class Body;

// One hit of a trace along a Ray.
class TraceResult {
public:
    TraceResult();
    virtual ~TraceResult();

    float fraction;
    // In x and y, from the ray's start to the hit point.
    float distanceSquared;
    Vector point;
    Body* body;  // not owned
};
