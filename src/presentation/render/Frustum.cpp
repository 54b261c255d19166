/*
 * Builds the eight corners and six bounding planes of a camera's view volume. The lens values are
 * turned into near and far half sizes by setup, which must run before update; update then combines
 * them with the camera's position and direction, so it can be repeated for each camera move
 * without a new setup. The plane objects are created once, owned here and overwritten in place.
 */
#include "presentation/render/Frustum.h"

#include <cmath>

#include "core/util/Geometry.h"

Frustum::Frustum()
    : nearDistance(0), farDistance(0), aspectRatio(0), fovAngle(0), tangent(0), nearHalfWidth(0),
      nearHalfHeight(0), farHalfWidth(0), farHalfHeight(0)
{
    for (int i = 0; i < PLANE_COUNT; ++i)
        planes.push_back(new Plane());
}

Frustum::~Frustum()
{
    for (Plane* plane : planes)
        delete plane;
}

void Frustum::setup(float fovDegrees, float aspect, float nearDist, float farDist)
{
    fovAngle = fovDegrees;
    aspectRatio = aspect;
    nearDistance = nearDist;
    farDistance = farDist;
    tangent = static_cast<float>(std::tan(fovDegrees * M_PI / 180.0));
    nearHalfHeight = tangent * nearDist;
    // The aspect is width over height: a half height of 3 with aspect 2 gives a half width of 6.
    nearHalfWidth = nearHalfHeight * aspect;
    farHalfHeight = tangent * farDist;
    farHalfWidth = farHalfHeight * aspect;
}

// The normal is (third - second) x (first - second), which points into the volume for the
// corner orders below; planeFromPoints crosses the other way round, hence the swap.
static void planeThrough(Plane* plane, const Vector& first, const Vector& second, const Vector& third)
{
    planeFromPoints(*plane, third, second, first);
}

void Frustum::update(const Vector& position, const Vector& lookAt, const Vector& up)
{
    // This axis points from the target back to the camera, which is why both centres below
    // subtract it. Position and target must differ, or there is no direction to normalise.
    Vector zAxis = position - lookAt;
    zAxis.w = 0;
    zAxis.normalise();
    // The up vector must not be parallel to the view direction, or this cross product is zero and
    // no sideways axis exists.
    Vector xAxis = up.cross(zAxis);
    xAxis.normalise();
    // Needs no normalising, being the cross product of two perpendicular unit vectors.
    Vector yAxis = zAxis.cross(xAxis);

    Vector nearCentre = position - zAxis * nearDistance;
    Vector farCentre = position - zAxis * farDistance;

    nearTopLeft = nearCentre + yAxis * nearHalfHeight - xAxis * nearHalfWidth;
    nearTopRight = nearCentre + yAxis * nearHalfHeight + xAxis * nearHalfWidth;
    nearBottomLeft = nearCentre - yAxis * nearHalfHeight - xAxis * nearHalfWidth;
    nearBottomRight = nearCentre - yAxis * nearHalfHeight + xAxis * nearHalfWidth;
    farTopLeft = farCentre + yAxis * farHalfHeight - xAxis * farHalfWidth;
    farTopRight = farCentre + yAxis * farHalfHeight + xAxis * farHalfWidth;
    farBottomLeft = farCentre - yAxis * farHalfHeight - xAxis * farHalfWidth;
    farBottomRight = farCentre - yAxis * farHalfHeight + xAxis * farHalfWidth;

    // Corner order decides which side counts as inside, so swapping two arguments flips that
    // plane. The near distance must not be zero either: the near corners would coincide and leave
    // the side planes without a normal.
    planeThrough(planes[TOP], nearTopRight, nearTopLeft, farTopLeft);
    planeThrough(planes[BOTTOM], nearBottomLeft, nearBottomRight, farBottomRight);
    planeThrough(planes[LEFT], nearTopLeft, nearBottomLeft, farBottomLeft);
    planeThrough(planes[RIGHT], nearBottomRight, nearTopRight, farBottomRight);
    planeThrough(planes[NEARPLANE], nearTopLeft, nearTopRight, nearBottomRight);
    planeThrough(planes[FARPLANE], farTopRight, farTopLeft, farBottomLeft);
}
