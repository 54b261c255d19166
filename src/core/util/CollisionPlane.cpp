/*
 * The order of the three points decides the normal's sign.
 */
#include "core/util/CollisionPlane.h"

#include "core/util/Geometry.h"

CollisionPlane::CollisionPlane()
{
    planeFromPoints(*this, Vector(2, 2, 0), Vector(0, 2, 0), Vector(0, 0, 0));
}

CollisionPlane::~CollisionPlane() = default;
