#include "core/world/BodyGeometry.h"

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
