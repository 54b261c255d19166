#include "core/world/BodyGeometry.h"

#include <algorithm>
#include <cmath>

#include "core/util/Geometry.h"
#include "core/world/Body.h"

int classifyBodyAgainstPlanes(const std::vector<Plane*>& planes, const Body& body)
{
    return classifyPointsAgainstPlanes(planes, body.worldVertices);
}

float polygonArea(const std::vector<Vector>& corners, int count)
{
    if (count <= 0)
        return 0.0f;
    if (static_cast<size_t>(count) > corners.size())
        count = static_cast<int>(corners.size());
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Vector& a = corners[i];
        const Vector& b = corners[(i + 1) % count];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum * 0.5f;
}

float polygonOverlapDepth(const Body& a, const Body& b)
{
    float depth = 1e30f;
    for (const Body* owner : {&a, &b}) {
        const std::vector<Vector>& poly = owner->worldVertices;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const Vector& p = poly[i];
            const Vector& q = poly[(i + 1) % poly.size()];
            float nx = -(q.y - p.y), ny = q.x - p.x;
            const float length = std::sqrt(nx * nx + ny * ny);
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
            depth = std::min(depth, std::min(amax, bmax) - std::max(amin, bmin));
            if (depth <= 0.0f)
                return 0.0f;
        }
    }
    return depth < 1e30f ? depth : 0.0f;
}
