#pragma once
#include <vector>

#include "core/util/CornerSpan.h"
#include "core/util/Plane.h"
#include "core/util/Vector.h"

class Body;

// The body's world corners against the planes: 0 inside all, 1 outside one, 2 straddling.
int classifyBodyAgainstPlanes(const std::vector<Plane*>& planes, const Body& body);

// Signed area of the first count corners (counter-clockwise is positive).
float polygonArea(CornerSpan corners, int count);

// How deep two convex bodies overlap, by their world corners: the smallest overlap of their
// projections on the edge normals of both; 0 when they are apart.
float polygonOverlapDepth(const Body& a, const Body& b);
