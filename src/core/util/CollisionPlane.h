#pragma once
#include "core/util/Plane.h"

// The plane z = 0 (normal (0, 0, -1)) that the mouse ray is projected onto for aiming.
class CollisionPlane : public Plane {
public:
    CollisionPlane();
    ~CollisionPlane() override;
};
