#pragma once
#include "core/util/Vector.h"

// A segment: start + direction * t runs from start (t = 0) to end (t = 1).
class Ray {
public:
    Ray();
    Ray(const Vector& start, const Vector& end);
    virtual ~Ray();

    // direction = end - start, deliberately not normalised.
    void set(const Vector& start, const Vector& end);

    Vector start;
    Vector end;
    Vector direction;
};
