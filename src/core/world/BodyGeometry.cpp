/*
 * Plane side, signed area and overlap depth are worked out from corner lists as they stand, with
 * no state kept between calls, so a body's worldVertices must be up to date beforehand.
 */
#include "core/world/BodyGeometry.h"

#include <algorithm>
#include <cmath>

#include "core/util/Geometry.h"
#include "core/world/Body.h"

int classifyBodyAgainstPlanes(const std::vector<Plane*>& planes, const Body& body)
{
    return classifyPointsAgainstPlanes(planes, body.worldVertices);
}

float polygonArea(CornerSpan corners, int count)
{
    // A negative count is raised to 0 before the cast; cast directly it would become a huge size
    // and select the whole span.
    if (static_cast<size_t>(std::max(count, 0)) > corners.size())
        count = static_cast<int>(corners.size());
    if (count <= 0)
        return 0.0f;
    // The closing edge last, as the loop over every corner and its successor would add it; the
    // successor is counted up rather than taken modulo (a division per corner).
    float sum = 0.0f;
    for (int i = 0; i + 1 < count; ++i) {
        const Vector& a = corners[i];
        const Vector& b = corners[i + 1];
        sum += a.x * b.y - b.x * a.y;
    }
    const Vector& last = corners[count - 1];
    const Vector& first = corners[0];
    sum += last.x * first.y - first.x * last.y;
    // Each edge adds twice a triangle's signed area: the square (0,0), (1,0), (1,1), (0,1) sums to
    // 2, giving 1.
    return sum * 0.5f;
}

float polygonOverlapDepth(const Body& a, const Body& b)
{
    float depth = 1e30f;
    for (const Body* owner : {&a, &b}) {
        const CornerList& poly = owner->worldVertices;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const Vector& p = poly[i];
            const Vector& q = poly[(i + 1) % poly.size()];
            float nx = -(q.y - p.y), ny = q.x - p.x;
            const float length = std::sqrt(nx * nx + ny * ny);
            // Repeated corners give no direction to divide by; the negated test also skips a NaN
            // length.
            if (!(length > 0.0f))
                continue;
            nx /= length;
            ny /= length;
            float amin = 1e30f, amax = -1e30f, bmin = 1e30f, bmax = -1e30f;
            for (const Vector& v : a.worldVertices) {
                amin = std::min(amin, v.x * nx + v.y * ny);
                amax = std::max(amax, v.x * nx + v.y * ny);
            }
            for (const Vector& v : b.worldVertices) {
                bmin = std::min(bmin, v.x * nx + v.y * ny);
                bmax = std::max(bmax, v.x * nx + v.y * ny);
            }
            // Spans 0 to 4 and 3 to 6 share 4 - 3 = 1.
            depth = std::min(depth, std::min(amax, bmax) - std::max(amin, bmin));
            // One axis without overlap separates convex shapes, and touching counts as apart.
            if (depth <= 0.0f)
                return 0.0f;
        }
    }
    // Still 1e30 when no edge gave an axis, as with two empty corner lists.
    return depth < 1e30f ? depth : 0.0f;
}
