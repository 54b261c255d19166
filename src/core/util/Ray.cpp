/*
 * Derives a segment's direction from its ends in set; writing start or end directly leaves it
 * stale.
 */
#include "core/util/Ray.h"

Ray::Ray() = default;

Ray::Ray(const Vector& s, const Vector& e)
{
    set(s, e);
}

Ray::~Ray() = default;

void Ray::set(const Vector& s, const Vector& e)
{
    start = s;
    end = e;
    direction = e - s;
}
