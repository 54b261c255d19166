#pragma once
#include "core/util/Vector.h"

// normal . p - distance is the signed distance of p; zero or more is in front.
class Plane {
public:
    Plane();
    virtual ~Plane();

    float signedDistance(const Vector& p) const;

    Vector normal;
    float distance;
};
