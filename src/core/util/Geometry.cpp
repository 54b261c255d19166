/*
 * Answers plane, segment, circle and polygon questions without keeping any state. Most of the
 * planar tests rest on the sign of a cross product, which tells the side of a line a point is on.
 * The larger tests are built from the smaller ones: the circle test uses containment and closest
 * points, and the plane hit chains plane building, ray intersection, interpolation and
 * containment.
 */
#include "core/util/Geometry.h"

#include <cstddef>

void planeFromPoints(Plane& out, const Vector& a, const Vector& b, const Vector& c)
{
    Vector normal = (a - b).cross(c - b);
    normal.normalise();
    out.normal = normal;
    out.distance = normal.dot(b);
}

bool intersectRayPlane(const Plane& plane, const Ray& ray, float* t)
{
    float d = plane.normal.dot(ray.direction);
    if (d == 0)
        return false;
    // Points on the plane satisfy normal . p = distance; putting start + direction * t in for p
    // and solving for t gives this.
    if (t)
        *t = (plane.distance - plane.normal.dot(ray.start)) / d;
    return true;
}

bool lerpVector(const Ray& ray, float t, Vector& out)
{
    if (t < 0) {
        out = ray.start;
        return false;
    }
    if (t > 1) {
        out = ray.end;
        return false;
    }
    out = ray.start + ray.direction * t;
    return true;
}

int classifyPointsAgainstPlanes(const std::vector<Plane*>& planes, CornerSpan corners)
{
    int result = 0;
    for (const Plane* plane : planes) {
        int inFront = 0;
        int behind = 0;
        for (const Vector& corner : corners) {
            if (plane->signedDistance(corner) >= 0)
                ++inFront;
            else
                ++behind;
        }
        // This comes before the straddle test, since a plane with every corner behind it also has
        // behind above 0 and would count as straddled.
        if (inFront == 0)
            return 1;
        if (behind > 0)
            result = 2;
    }
    return result;
}

bool closestPointOnSegment(const Vector& a, const Vector& b, const Vector& p, float* t, Vector& out)
{
    Vector edge = b - a;
    float lengthSquared = edge.dot(edge);
    float param = 0;
    // A segment of no length would divide by zero here, so param stays 0.
    if (lengthSquared != 0) {
        param = edge.dot(p - a) / lengthSquared;
        if (param < 0)
            param = 0;
        else if (param > 1)
            param = 1;
    }
    if (t)
        *t = param;
    out = a + edge * param;
    return true;
}

bool circleOverlapsPolygon(const Vector& centre, float radius, CornerSpan polygon)
{
    // A centre deep inside can be further than the radius from every edge, so the edge loop alone
    // would miss it.
    if (pointInPolygon(centre, polygon))
        return true;
    const float radiusSquared = radius * radius;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        Vector closest;
        closestPointOnSegment(polygon[i], polygon[(i + 1) % n], centre, nullptr, closest);
        if (distanceSquared2D(closest, centre) <= radiusSquared)
            return true;
    }
    return false;
}

bool pointLeftOfLine(const Vector& a, const Vector& b, const Vector& p)
{
    return (b.x - a.x) * (p.y - b.y) - (b.y - a.y) * (p.x - b.x) >= 0;
}

bool pointInPolygon(const Vector& p, CornerSpan polygon)
{
    const std::size_t n = polygon.size();
    std::size_t low = 0;
    std::size_t high = n;
    // Narrows to the two neighbouring corners whose spokes from corner 0 enclose p. For the square
    // (0,0), (2,0), (2,2), (0,2) and p (1.5,1), corner 2 lowers high to 2 and corner 1 raises low
    // to 1, leaving edge 1-2 to decide.
    while (low + 1 < high) {
        std::size_t mid = (low + high) / 2;
        if (pointLeftOfLine(polygon[0], polygon[mid], p))
            low = mid;
        else
            high = mid;
    }
    // With fewer than two corners low is still 0, so an empty polygon returns before any corner is
    // read.
    if (low == 0 || high == n)
        return false;
    return pointLeftOfLine(polygon[low], polygon[high], p);
}

static float signedArea(const Vector& p, const Vector& q, const Vector& r)
{
    return (p.x - r.x) * (q.y - r.y) - (p.y - r.y) * (q.x - r.x);
}

bool segmentsIntersect(const Vector& a, const Vector& b, const Vector& c, const Vector& d, float* t)
{
    float a1 = signedArea(a, b, d);
    float a2 = signedArea(a, b, c);
    if (a1 * a2 >= 0)
        return false;
    float a3 = signedArea(c, d, a);
    // Equals signedArea(c, d, b), obtained from the three areas already known.
    float a4 = a3 + a2 - a1;
    if (a3 * a4 >= 0)
        return false;
    // a3 and a4 have opposite signs here, so the divisor is not zero. For (0,0)-(4,0) crossed by
    // (1,-1)-(1,1), a3 is 2 and a4 is -6, giving t = 0.25.
    if (t)
        *t = a3 / (a3 - a4);
    return true;
}

bool segmentPolygonHit(const Ray& ray, CornerSpan polygon, float* t, Vector& out)
{
    float best = -1;
    out.setXY(0, 0);
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        float hit;
        if (segmentsIntersect(ray.start, ray.end, polygon[i], polygon[(i + 1) % n], &hit)) {
            // Proper crossings have t above 0, so a negative best can stand for none found yet.
            if (best < 0 || hit < best)
                best = hit;
        }
    }
    if (t)
        *t = best;
    if (best < 0)
        return false;
    out = ray.start + (ray.end - ray.start) * best;
    return true;
}

bool segmentPolygonPlaneHit(const Ray& ray, CornerSpan polygon, float* t)
{
    float hit = -1;
    if (t)
        *t = -1;
    if (polygon.size() < 3)
        return false;
    Plane plane;
    planeFromPoints(plane, polygon[0], polygon[1], polygon[2]);
    if (!intersectRayPlane(plane, ray, &hit))
        return false;
    // Stored before the range and containment tests, so t can hold a plane hit although the result
    // is false.
    if (t)
        *t = hit;
    Vector point;
    if (!lerpVector(ray, hit, point))
        return false;
    return pointInPolygon(point, polygon);
}
