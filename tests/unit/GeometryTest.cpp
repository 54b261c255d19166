/*
 * Checks the plane, ray, segment, polygon, quad, trace and bounds helpers, and the random draws,
 * against answers worked out by hand. The tests share only the small builders at the top and the
 * constant unitSquare, apart from the random ones, which also share the C library's rand()
 * sequence and have a fixture to reset it. Output arguments are often preset to odd values such as
 * 42 or 9, so that a check can tell "left alone" from "written". That matters because the helpers
 * differ: intersectRayPlane() and segmentsIntersect() leave t alone on a miss, while the polygon
 * hit functions store -1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/util/BRect.h"
#include "core/util/CollisionPlane.h"
#include "core/util/Geometry.h"
#include "core/util/Quad.h"
#include "core/util/Random.h"
#include "core/util/Ray.h"
#include "core/util/TraceResults.h"

namespace {

// The tolerance is absolute and applies to each component, so it suits the small coordinates used
// here; values in the thousands would need a wider one.
void expectVector(const Vector& v, float x, float y, float z, const std::string& context = "")
{
    EXPECT_NEAR(v.x, x, 1e-5f) << context;
    EXPECT_NEAR(v.y, y, 1e-5f) << context;
    EXPECT_NEAR(v.z, z, 1e-5f) << context;
}

// Corners run counter-clockwise in the z = 0 plane. The first corner is not repeated at the end,
// so the edge from (0, 1) back to (0, 0) is implied.
const std::vector<Vector> unitSquare = {Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0)};

// Puts corner i at i * 60 degrees on a circle of radius 10, counter-clockwise. Corners 1 and 2 are
// at (5, 8.66) and (-5, 8.66), so the top edge lies at y = 8.66.
std::vector<Vector> hexagon()
{
    std::vector<Vector> corners;
    for (int i = 0; i < 6; ++i) {
        float a = static_cast<float>(i) * 3.14159265f / 3.0f;
        corners.push_back(Vector(10 * std::cos(a), 10 * std::sin(a), 0));
    }
    return corners;
}

// A point is in front when normal.dot(point) - distance is at least 0. An upper limit therefore
// needs both signs turned: x <= 10 is the normal (-1, 0, 0) with distance -10, which gives 10 - x.
Plane makePlane(float nx, float ny, float nz, float distance)
{
    Plane p;
    p.normal.setXYZ(nx, ny, nz);
    p.distance = distance;
    return p;
}

}  // namespace

TEST(Planes, ThroughThreePoints)
{
    // A default CollisionPlane is the z = 0 plane facing down the z axis; the ray test below
    // relies on it too.
    CollisionPlane aim;
    expectVector(aim.normal, 0, 0, -1);
    EXPECT_EQ(aim.distance, 0);

    Plane p;
    // The three points run clockwise when seen from the side the normal points to. Swapping two of
    // them would flip both the normal and the sign of the distance.
    planeFromPoints(p, Vector(1, 0, 5), Vector(0, 0, 5), Vector(0, 1, 5));
    expectVector(p.normal, 0, 0, 1);
    EXPECT_FLOAT_EQ(p.distance, 5);

    const Vector a(1, 0, 0), b(0, 1, 0), c(0, 0, 1);
    planeFromPoints(p, a, b, c);
    EXPECT_NEAR(p.normal.dot(p.normal), 1, 1e-6f);
    for (const Vector& corner : {a, b, c})
        EXPECT_NEAR(p.signedDistance(corner), 0, 1e-6f);
    // The order a, b, c gives the normal (-1, -1, -1) / sqrt(3), which faces the origin. The
    // origin is therefore in front at about 0.58, and (1, 1, 1) behind at about -1.15.
    EXPECT_LT(p.signedDistance(Vector(1, 1, 1)), 0);
    EXPECT_GT(p.signedDistance(Vector(0, 0, 0)), 0);
}

TEST(Planes, CollinearPointsGiveAZeroNormalNotNaN)
{
    Plane p;
    // Points on one line have a cross product of zero length. Dividing by that length would give
    // NaN, which would then spread into later distance checks.
    planeFromPoints(p, Vector(0, 0, 0), Vector(1, 1, 0), Vector(2, 2, 0));
    expectVector(p.normal, 0, 0, 0);
    EXPECT_EQ(p.distance, 0);
    EXPECT_FALSE(std::isnan(p.normal.x) || std::isnan(p.distance));
}

TEST(Planes, RayIntersection)
{
    CollisionPlane aim;
    float t = 42;
    // From z = 5 to z = -5 the ray covers 10 units and meets z = 0 after 5 of them, so t = 5 / 10.
    EXPECT_TRUE(intersectRayPlane(aim, Ray(Vector(0, 0, 5), Vector(0, 0, -5)), &t));
    EXPECT_FLOAT_EQ(t, 0.5f);

    // The parameter may lie past the end of the segment.
    EXPECT_TRUE(intersectRayPlane(aim, Ray(Vector(3, 4, 5), Vector(3, 4, 4)), &t));
    // The segment is 1 unit long and the plane 5 units away, so t counts segment lengths and
    // callers must check for t > 1 themselves.
    EXPECT_FLOAT_EQ(t, 5);

    t = 42;
    // The ray runs parallel to the plane, so there is no crossing and t must keep its preset 42.
    EXPECT_FALSE(intersectRayPlane(aim, Ray(Vector(0, 0, 1), Vector(10, 0, 1)), &t));
    EXPECT_EQ(t, 42);
}

TEST(Rays, DirectionIsNotNormalised)
{
    Ray ray;
    EXPECT_TRUE(ray.direction.isZero());
    // The direction is end minus start, here of length 5. Keeping that length is what lets a
    // parameter of 0 to 1 span exactly the segment.
    ray.set(Vector(1, 2, 0), Vector(4, 6, 0));
    expectVector(ray.direction, 3, 4, 0);
    expectVector(ray.end, 4, 6, 0);
}

// A parameter outside 0 to 1 makes the result false, yet the output is still written with the
// nearer end: t = 1.5 gives x = 10, not 15. Both ends themselves count as inside.
TEST(Rays, LerpClampsToTheSegment)
{
    const Ray ray(Vector(0, 0, 0), Vector(10, 0, 0));
    struct Case { float t; bool inside; float x; };
    const Case cases[] = {{0.5f, true, 5}, {0, true, 0}, {1, true, 10}, {1.5f, false, 10}, {-0.5f, false, 0}};
    for (const Case& c : cases) {
        Vector out(9, 9, 9);
        EXPECT_EQ(lerpVector(ray, c.t, out), c.inside) << c.t;
        expectVector(out, c.x, 0, 0);
    }
}

// The result is 0 when all points are in front of all planes, 1 when some plane has all points
// behind it, and 2 when points lie on both sides of a plane but none shuts them all out.
TEST(Planes, ClassifyPointsAgainstPlanes)
{
    Plane xAtLeast0 = makePlane(1, 0, 0, 0);
    Plane xAtMost10 = makePlane(-1, 0, 0, -10);
    Plane xAtLeast5 = makePlane(1, 0, 0, 5);
    const std::vector<Plane*> slab = {&xAtLeast0, &xAtMost10};

    // Only x matters to these planes, so a box is given by its x range alone; the y values just
    // make it four proper corners.
    auto box = [](float x0, float x1) {
        return std::vector<Vector>{Vector(x0, 0, 0), Vector(x1, 0, 0), Vector(x1, 1, 0), Vector(x0, 1, 0)};
    };

    EXPECT_EQ(classifyPointsAgainstPlanes(slab, box(2, 4)), 0);
    EXPECT_EQ(classifyPointsAgainstPlanes(slab, box(-1, 1)), 2);
    EXPECT_EQ(classifyPointsAgainstPlanes(slab, box(9, 11)), 2);
    EXPECT_EQ(classifyPointsAgainstPlanes(slab, box(-5, -3)), 1);
    EXPECT_EQ(classifyPointsAgainstPlanes(slab, box(0, 10)), 0);  // on the plane counts as in front
    // Outside a later plane wins over straddling an earlier one.
    EXPECT_EQ(classifyPointsAgainstPlanes({&xAtLeast0, &xAtLeast5}, box(-1, 1)), 1);
    // With no planes nothing can shut the points out, so the answer is 0. With no points, as
    // below, no point is in front of the first plane, and the answer is 1.
    EXPECT_EQ(classifyPointsAgainstPlanes({}, box(-5, -3)), 0);
    EXPECT_EQ(classifyPointsAgainstPlanes(slab, {}), 1);
}

TEST(Segments, ClosestPoint)
{
    const Vector a(0, 0, 0), b(10, 0, 0);
    struct Case { Vector p; float t; float x; };
    // The projection is clamped to the segment: x = -5 projects to t = -0.5 and becomes 0, x = 15
    // projects to 1.5 and becomes 1.
    const Case cases[] = {{Vector(5, 3, 0), 0.5f, 5}, {Vector(-5, 3, 0), 0, 0}, {Vector(15, -2, 0), 1, 10}};
    for (const Case& c : cases) {
        float t = -1;
        Vector out;
        EXPECT_TRUE(closestPointOnSegment(a, b, c.p, &t, out));
        EXPECT_FLOAT_EQ(t, c.t);
        expectVector(out, c.x, 0, 0);
    }

    // A segment of zero length has its one point as the answer.
    float t = -1;
    Vector out;
    EXPECT_TRUE(closestPointOnSegment(Vector(2, 3, 0), Vector(2, 3, 0), Vector(7, 7, 0), &t, out));
    EXPECT_EQ(t, 0);
    expectVector(out, 2, 3, 0);
}

// The test is against the endless line through a and b, not the segment, and looks along a to b. A
// point on the line itself counts as left, as (-3, 0, 0) shows, and swapping a and b swaps the
// sides.
TEST(Segments, PointLeftOfLine)
{
    const Vector a(0, 0, 0), b(1, 0, 0);
    EXPECT_TRUE(pointLeftOfLine(a, b, Vector(2, 1, 0)));
    EXPECT_FALSE(pointLeftOfLine(a, b, Vector(2, -1, 0)));
    EXPECT_TRUE(pointLeftOfLine(a, b, Vector(-3, 0, 0)));
    EXPECT_FALSE(pointLeftOfLine(b, a, Vector(2, 1, 0)));
}

// Only a true crossing inside both segments is a hit; touching an end, overlapping and running
// parallel are not. t is measured along the first segment, so a crossing at x = 0.5 on a segment
// of length 2 gives 0.25.
TEST(Segments, Intersections)
{
    const Vector a(0, 0, 0), b(2, 0, 0);
    struct Case { Vector c, d; bool hit; float t; const char* what; };
    const Case cases[] = {
        {Vector(1, -1, 0), Vector(1, 1, 0), true, 0.5f, "crossing"},
        {Vector(0.5f, 1, 0), Vector(0.5f, -3, 0), true, 0.25f, "crossing downwards"},
        {Vector(2, -1, 0), Vector(2, 1, 0), false, 0, "touching the end point"},
        {Vector(1, 0, 0), Vector(1, 1, 0), false, 0, "touching with an end point"},
        {Vector(1, 0, 0), Vector(3, 0, 0), false, 0, "collinear overlap"},
        {Vector(0, 1, 0), Vector(2, 1, 0), false, 0, "parallel"},
        {Vector(3, -1, 0), Vector(3, 1, 0), false, 0, "beyond the end"},
    };
    for (const Case& c : cases) {
        float t = 42;
        EXPECT_EQ(segmentsIntersect(a, b, c.c, c.d, &t), c.hit) << c.what;
        if (c.hit)
            EXPECT_FLOAT_EQ(t, c.t) << c.what;
        else
            EXPECT_EQ(t, 42) << c.what;
    }
}

// Points on an edge count as inside. In the hexagon, y = 8.5 and y = 8.8 lie just either side of
// the top edge at 8.66.
TEST(Polygons, PointInConvexPolygon)
{
    struct Case { Vector p; bool inside; };
    const Case square[] = {
        {Vector(0.5f, 0.5f, 0), true},  {Vector(1, 0.5f, 0), true},   {Vector(0.5f, 0, 0), true},
        {Vector(0.5f, 1, 0), true},
        {Vector(1.5f, 0.5f, 0), false}, {Vector(-0.1f, 0.5f, 0), false}, {Vector(0.5f, 1.01f, 0), false},
        {Vector(0.5f, -0.01f, 0), false},
    };
    for (const Case& c : square)
        EXPECT_EQ(pointInPolygon(c.p, unitSquare), c.inside) << c.p.toString();

    // Enough corners for the bisection to pick different fan triangles.
    const std::vector<Vector> hex = hexagon();
    const Case hexCases[] = {
        {Vector(0, 0, 0), true},    {Vector(9, 1, 0), true},    {Vector(-9, -1, 0), true},
        {Vector(0, 8.5f, 0), true}, {Vector(0, 8.8f, 0), false}, {Vector(-6, 8, 0), false},
        {Vector(11, 0, 0), false},  {Vector(0, -9, 0), false},
    };
    for (const Case& c : hexCases)
        EXPECT_EQ(pointInPolygon(c.p, hex), c.inside) << c.p.toString();

    // Fewer than three corners enclose nothing, even when the point lies exactly on one of them.
    EXPECT_FALSE(pointInPolygon(Vector(0, 0, 0), {}));
    EXPECT_FALSE(pointInPolygon(Vector(0, 0, 0), {Vector(0, 0, 0), Vector(1, 0, 0)}));
}

TEST(Polygons, CircleOverlap)
{
    EXPECT_TRUE(circleOverlapsPolygon(Vector(2, 0.5f, 0), 1, unitSquare));  // exactly touching
    EXPECT_FALSE(circleOverlapsPolygon(Vector(2, 0.5f, 0), 0.99f, unitSquare));
    EXPECT_TRUE(circleOverlapsPolygon(Vector(0.5f, 0.5f, 0), 0, unitSquare));
    // Near a corner the distance is to the corner, not to the edge lines.
    EXPECT_FALSE(circleOverlapsPolygon(Vector(1.5f, 1.5f, 0), 0.7f, unitSquare));
    EXPECT_TRUE(circleOverlapsPolygon(Vector(1.5f, 1.5f, 0), 0.71f, unitSquare));
    // The closing edge from the last corner to the first is tested too.
    EXPECT_TRUE(circleOverlapsPolygon(Vector(-0.5f, 0.5f, 0), 0.6f, unitSquare));
    EXPECT_FALSE(circleOverlapsPolygon(Vector(0, 0, 0), 5, {}));
}

TEST(Polygons, SegmentHitTakesTheNearestEdge)
{
    float t = 0;
    Vector out(9, 9, 9);
    // The ray is 4 units long and crosses x = 0 after 1 unit and x = 1 after 2, so the nearer edge
    // gives t = 0.25 rather than 0.5.
    EXPECT_TRUE(segmentPolygonHit(Ray(Vector(-1, 0.5f, 0), Vector(3, 0.5f, 0)), unitSquare, &t, out));
    EXPECT_FLOAT_EQ(t, 0.25f);
    expectVector(out, 0, 0.5f, 0);

    // Coming from the other side the right edge is hit first, through the closing edge order too.
    EXPECT_TRUE(segmentPolygonHit(Ray(Vector(0.5f, 3, 0), Vector(0.5f, -1, 0)), unitSquare, &t, out));
    EXPECT_FLOAT_EQ(t, 0.5f);
    expectVector(out, 0.5f, 1, 0);

    // Starting inside, the ray can only meet the edge it leaves by: x = 1 is 0.5 along a length of
    // 2.
    EXPECT_TRUE(segmentPolygonHit(Ray(Vector(0.5f, 0.5f, 0), Vector(2.5f, 0.5f, 0)), unitSquare, &t, out));
    EXPECT_FLOAT_EQ(t, 0.25f);
    expectVector(out, 1, 0.5f, 0);

    // Presetting the output shows that a miss, here a segment lying wholly inside, really writes
    // the zero vector.
    out.setXYZ(9, 9, 9);
    EXPECT_FALSE(segmentPolygonHit(Ray(Vector(0.2f, 0.5f, 0), Vector(0.8f, 0.5f, 0)), unitSquare, &t, out));
    EXPECT_EQ(t, -1);
    expectVector(out, 0, 0, 0);
}

// A hit needs the plane crossed within the segment and the crossing point inside the polygon. From
// z = 5 to z = 1 the plane would be met at t = 1.25, past the end, and a segment lying in the
// plane counts as a miss.
TEST(Polygons, SegmentThroughThePolygonPlane)
{
    float t = 0;
    EXPECT_TRUE(segmentPolygonPlaneHit(Ray(Vector(0.5f, 0.5f, 5), Vector(0.5f, 0.5f, -5)), unitSquare, &t));
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FALSE(segmentPolygonPlaneHit(Ray(Vector(3, 3, 5), Vector(3, 3, -5)), unitSquare, &t));
    EXPECT_FALSE(segmentPolygonPlaneHit(Ray(Vector(0.5f, 0.5f, 5), Vector(0.5f, 0.5f, 1)), unitSquare, &t));
    EXPECT_FALSE(segmentPolygonPlaneHit(Ray(Vector(-1, 0.5f, 0), Vector(3, 0.5f, 0)), unitSquare, &t));
    EXPECT_EQ(t, -1);
    EXPECT_FALSE(segmentPolygonPlaneHit(Ray(Vector(0, 0, 5), Vector(0, 0, -5)),
                                        {Vector(0, 0, 0), Vector(1, 0, 0)}, &t));
    EXPECT_EQ(t, -1);
}

// Extra corners are dropped and do not replace the last one, so index 3 still holds x = 3 after
// five calls.
TEST(QuadCorners, AtMostFourCornersAreKept)
{
    Quad q;
    for (int i = 0; i < 5; ++i)
        q.addVertex(static_cast<float>(i), 0, 0, 255, 255, 255, 255);
    ASSERT_EQ(q.vertices.size(), 4u);
    EXPECT_EQ(q.vertices[3]->x, 3);

    q.addVertexUV(9, 9, 9, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(q.vertices.size(), 4u);

    Vertex refused(1, 2, 3, 4, 5, 6, 7);
    EXPECT_FALSE(q.addVertexPtr(&refused));  // stays with the caller
    EXPECT_EQ(q.vertices.size(), 4u);
}

TEST(QuadCorners, SetAndColours)
{
    Quad q;
    // An accepted vertex passes to the quad, so the test does not delete it.
    EXPECT_TRUE(q.addVertexPtr(new Vertex(0, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f)));
    q.addVertexUV(1, 1, 0, 10, 20, 30, 40, 0.25f, 0.75f);

    q.setVertex(0, 5, 6, 7, 1, 2, 3, 4);
    EXPECT_EQ(q.vertices[0]->toString(), "5,6,7");
    EXPECT_EQ(q.vertices[0]->b, 3);
    EXPECT_EQ(q.vertices[0]->u, 0.5f);  // setVertex keeps texture coordinates

    q.setVertexUV(1, 8, 9, 10, 11, 12, 13, 14, 0, 1);
    EXPECT_EQ(q.vertices[1]->toString(), "8,9,10");
    EXPECT_EQ(q.vertices[1]->a, 14);
    EXPECT_EQ(q.vertices[1]->v, 1);

    // Indices that name no corner are ignored.
    q.setVertex(2, 1, 1, 1, 1, 1, 1, 1);
    q.setVertexUV(-1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(q.vertices.size(), 2u);

    q.addColour(1, 2, 3, 4);
    q.addColour(5, 6, 7, 8);
    ASSERT_EQ(q.colours.size(), 2u);
    EXPECT_EQ(q.colours[1]->toString(), "5,6,7,8");
}

TEST(Traces, ResultsSortByFractionAndOwnTheirHits)
{
    TraceResults hits;
    for (float f : {0.75f, 0.25f, 0.5f}) {
        TraceResult* r = new TraceResult;
        EXPECT_EQ(r->body, nullptr);
        r->fraction = f;
        hits.results.push_back(r);
    }
    // Adding to the list does not sort it; callers must call sortByFraction() before they take the
    // first entry as the nearest hit.
    EXPECT_EQ(hits.results[0]->fraction, 0.75f);
    hits.sortByFraction();
    EXPECT_EQ(hits.results[0]->fraction, 0.25f);
    EXPECT_EQ(hits.results[2]->fraction, 0.75f);
}

TEST(Bounds, EdgesFollowCentreAndSweptExtents)
{
    BRect box;
    box.centreX = 10;
    box.centreY = -5;
    // The plain extents are all 2 while some swept ones are larger, so the expected edges can only
    // come from the swept ones: xmax = 10 + 7 = 17, where the plain extent would give 12.
    box.left = box.right = box.bottom = box.top = 2;
    box.sweptLeft = 2;
    box.sweptRight = 7;
    box.sweptBottom = 3;
    box.sweptTop = 2;
    box.updateEdges();
    EXPECT_EQ(box.xmin, 8);
    EXPECT_EQ(box.xmax, 17);
    EXPECT_EQ(box.ymin, -8);
    EXPECT_EQ(box.ymax, -3);
}

// rand() starts out as if seeded with 1; the tests that seed put it back there.
class RandomTest : public ::testing::Test {
protected:
    void TearDown() override { std::srand(1); }
};

TEST_F(RandomTest, DrawsAreFifteenBits)
{
    int highest = 0;
    for (int i = 0; i < 20000; ++i) {
        int r = randomInt15();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        highest = std::max(highest, r);
    }
    // A highest draw above 30000 shows that the range is used almost to its top, which the limits
    // checked in the loop would not reveal.
    EXPECT_GT(highest, 30000);
    for (int i = 0; i < 2000; ++i) {
        float f = randomFloat(-2, 3);
        ASSERT_GE(f, -2);
        ASSERT_LT(f, 3);
    }
}

// Seeding twice with 77 replays the sequence, so the raw draws can be noted first and then
// compared. Dividing by 32768, one more than the highest draw, keeps the result below the upper
// limit.
TEST_F(RandomTest, FloatFormulaAndZeroRange)
{
    std::srand(77);
    int first = std::rand() % 32768;
    int second = std::rand() % 32768;
    std::srand(77);
    EXPECT_FLOAT_EQ(randomFloat(10, 20), 10 + 10.0f * static_cast<float>(first) / 32768.0f);
    // A zero range draws nothing from the sequence.
    EXPECT_EQ(randomFloat(0, 0), 0);
    EXPECT_EQ(randomInt15(), second);
}

// The drawn angle is turned by 90 degrees and both parts are negated: a draw of 0 gives (0, -1),
// and a draw of 8192, a quarter turn, gives (1, 0).
TEST_F(RandomTest, DirectionIsAUnitVectorFromTheDrawnAngle)
{
    std::srand(5);
    int r = std::rand() % 32768;
    std::srand(5);
    float x = 0, y = 0;
    randomDirection(&x, &y);
    double theta = (360.0 * r / 32768.0 + 90.0) * 3.14159265358979 / 180.0;
    EXPECT_NEAR(x, -std::cos(theta), 1e-4);
    EXPECT_NEAR(y, -std::sin(theta), 1e-4);
    for (int i = 0; i < 100; ++i) {
        randomDirection(&x, &y);
        ASSERT_NEAR(x * x + y * y, 1, 1e-5f);
    }
}
