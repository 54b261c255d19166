#pragma once
#include <vector>

#include "core/util/Plane.h"
#include "core/util/Vector.h"

// The view volume as six planes whose normals point inwards, for culling.
class Frustum {
public:
    enum { TOP = 0, BOTTOM, LEFT, RIGHT, NEARPLANE, FARPLANE, PLANE_COUNT };

    Frustum();
    virtual ~Frustum();
    Frustum(const Frustum&) = delete;
    Frustum& operator=(const Frustum&) = delete;

    void setup(float fovDegrees, float aspect, float nearDistance, float farDistance);
    void update(const Vector& position, const Vector& lookAt, const Vector& up);

    std::vector<Plane*> planes; // owned, in the enum's order

    Vector nearTopLeft, nearTopRight, nearBottomLeft, nearBottomRight;
    Vector farTopLeft, farTopRight, farBottomLeft, farBottomRight;

    float nearDistance, farDistance;
    float aspectRatio;
    float fovAngle; // degrees
    float tangent;
    float nearHalfWidth, nearHalfHeight;
    float farHalfWidth, farHalfHeight;
};
