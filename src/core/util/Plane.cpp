/*
 * Measures a point against a plane; true distances need a unit normal.
 */
#include "core/util/Plane.h"

Plane::Plane() : distance(0) {}

Plane::~Plane() = default;

float Plane::signedDistance(const Vector& p) const
{
    return normal.dot(p) - distance;
}
