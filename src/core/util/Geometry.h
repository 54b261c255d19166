#pragma once
#include <vector>

#include "core/util/CornerSpan.h"
#include "core/util/Plane.h"
#include "core/util/Ray.h"
#include "core/util/Vector.h"

// Work in the plane z = 0 unless noted. Polygons are convex with counter-clockwise corners.
// Parameter outputs (float*) may be null.

// normal = normalise((a - b) x (c - b)), distance = normal . b. Collinear points give
// a zero normal and distance 0 rather than not-a-number.
void planeFromPoints(Plane& out, const Vector& a, const Vector& b, const Vector& c);

// False (t untouched) when the ray is parallel to the plane; t may lie outside 0..1.
bool intersectRayPlane(const Plane& plane, const Ray& ray, float* t);

// Point at t for 0 <= t <= 1; otherwise the nearer end point and false.
bool lerpVector(const Ray& ray, float t, Vector& out);

// 1 when all corners are behind some plane, 2 when some plane has corners on both
// sides, else 0. No planes give 0; no corners give 1 at the first plane.
int classifyPointsAgainstPlanes(const std::vector<Plane*>& planes, CornerSpan corners);

// Clamped to the segment; a degenerate segment (a == b) gives t = 0 and out = a. Always true.
bool closestPointOnSegment(const Vector& a, const Vector& b, const Vector& p, float* t, Vector& out);

// Inside, or some edge within the radius (boundary counts).
bool circleOverlapsPolygon(const Vector& centre, float radius, CornerSpan polygon);

// On or to the left of the directed line a -> b.
bool pointLeftOfLine(const Vector& a, const Vector& b, const Vector& p);

// Bisection over the triangle fan from corner 0; points on an edge are inside.
bool pointInPolygon(const Vector& p, CornerSpan polygon);

// Proper crossing of ab and cd; touching end points and collinear overlaps do not count.
// t is the parameter along ab.
bool segmentsIntersect(const Vector& a, const Vector& b, const Vector& c, const Vector& d, float* t);

// Nearest crossing of the ray's segment with the polygon's edges. t = -1 and out = (0, 0)
// when there is none (a segment wholly inside crosses nothing).
bool segmentPolygonHit(const Ray& ray, CornerSpan polygon, float* t, Vector& out);

// For segments leaving z = 0: where the segment pierces the polygon's plane, is that
// point inside the polygon? Needs at least three corners.
bool segmentPolygonPlaneHit(const Ray& ray, CornerSpan polygon, float* t);
