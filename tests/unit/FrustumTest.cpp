/*
 * Checks the view volume as numbers: the sizes derived from the angle, the six planes, and how
 * points and boxes are classified against them. A frustum is first given its shape with setup and
 * then placed with update, which can be repeated as the camera moves. Most cases look from z =
 * -256 at the plane z = 0, where the visible rectangle is easy to work out by hand. The last case
 * opens a window and compares the camera's planes with those taken from the renderer's matrices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/util/Geometry.h"
#include "presentation/render/Frustum.h"
#include "presentation/render/Renderer.h"
#include "support/RenderTestSupport.h"

namespace {

// The frustum of the game's camera: eye at z = -256 looking at the plane z = 0.
void lookAtPlane(Frustum& f, float x, float y, float aspect)
{
    // The 45 degrees are measured from the view axis to the upper edge, not across the whole
    // opening. The tangent is 1, so at distance 256 the view reaches 256 up and down.
    f.setup(45, aspect, 0.1f, 4096);
    // The second point only gives the direction, straight along +z.
    f.update(Vector(x, y, -256), Vector(x, y, 256), Vector(0, 1, 0));
}

// Returns 0 when every corner is inside, 1 when the set lies outside, and 2 when it straddles a
// plane. A single point can only give 0 or 1.
int classify(const Frustum& f, const std::vector<Vector>& corners)
{
    return classifyPointsAgainstPlanes(f.planes, corners);
}

// An upright rectangle at one depth, given by its four corners.
std::vector<Vector> box(float left, float bottom, float right, float top, float z = 0)
{
    return {Vector(left, bottom, z), Vector(right, bottom, z), Vector(right, top, z), Vector(left, top, z)};
}

} // namespace

// Half height is distance times tangent, and half width is that times the aspect. With 30 degrees,
// aspect 2 and far distance 100: 100 * 0.57735 = 57.735 high and 115.47 wide.
TEST(Frustum, SetupDerivesTheHalfSizesFromTheAngle)
{
    struct Case {
        float fov, aspect, nearD, farD;
        float tangent, nearHalfHeight, nearHalfWidth, farHalfHeight, farHalfWidth;
    };
    const Case cases[] = {
        {45, 1.5f, 0.1f, 4096, 1, 0.1f, 0.15f, 4096, 6144},
        {30, 2, 1, 100, 0.577350f, 0.577350f, 1.154701f, 57.7350f, 115.4701f},
    };
    for (const Case& c : cases) {
        Frustum f;
        f.setup(c.fov, c.aspect, c.nearD, c.farD);
        EXPECT_EQ(c.fov, f.fovAngle);
        EXPECT_EQ(c.aspect, f.aspectRatio);
        EXPECT_EQ(c.nearD, f.nearDistance);
        EXPECT_EQ(c.farD, f.farDistance);
        EXPECT_NEAR(c.tangent, f.tangent, 1e-5);
        EXPECT_NEAR(c.nearHalfHeight, f.nearHalfHeight, 1e-5);
        EXPECT_NEAR(c.nearHalfWidth, f.nearHalfWidth, 1e-5);
        EXPECT_NEAR(c.farHalfHeight, f.farHalfHeight, 1e-2);
        EXPECT_NEAR(c.farHalfWidth, f.farHalfWidth, 1e-2);
    }
}

TEST(Frustum, PlanesAreUnitLengthAndFaceIntoTheVolume)
{
    Frustum f;
    lookAtPlane(f, 30, -40, 4.0f / 3.0f);
    ASSERT_EQ(6u, f.planes.size());
    for (int i = 0; i < Frustum::PLANE_COUNT; ++i) {
        const Plane& p = *f.planes[i];
        EXPECT_NEAR(1.0, std::sqrt(p.normal.dot(p.normal)), 1e-5) << i;
        // The point straight ahead of the eye on z = 0 must be on the positive side of all six
        // planes; a flipped normal would turn it negative.
        EXPECT_GT(p.signedDistance(Vector(30, -40, 0)), 0) << "plane " << i;
    }
    // Each plane keeps out what lies beyond its own side.
    EXPECT_LT(f.planes[Frustum::TOP]->signedDistance(Vector(30, 300, 0)), 0);
    // The view spans 256 up and down and 256 * 4/3 = 341.3 to each side of (30, -40). The edges on
    // z = 0 are therefore y 216 and -296, x 371.3 and -311.3, and each test point lies just past
    // one of them.
    EXPECT_LT(f.planes[Frustum::BOTTOM]->signedDistance(Vector(30, -380, 0)), 0);
    EXPECT_LT(f.planes[Frustum::NEARPLANE]->signedDistance(Vector(30, -40, -300)), 0);
    EXPECT_LT(f.planes[Frustum::FARPLANE]->signedDistance(Vector(30, -40, 3900)), 0);
    // The eye looks along +z, so its left is +x.
    EXPECT_LT(f.planes[Frustum::LEFT]->signedDistance(Vector(400, -40, 0)), 0);
    EXPECT_LT(f.planes[Frustum::RIGHT]->signedDistance(Vector(-340, -40, 0)), 0);
}

TEST(Frustum, CutsThePlaneZ0InTheCamerasRectangle)
{
    // 256 above and below the camera, 256 x aspect to either side.
    const float aspect = 1.5f;
    Frustum f;
    lookAtPlane(f, 100, 50, aspect);
    struct Case {
        float x, y;
        int expected;
    };
    // The half width is 256 * 1.5 = 384, so the points are taken one unit inside and one unit
    // outside each edge: 383 and 385 sideways, 255 and 257 up and down.
    const Case cases[] = {
        {100, 50, 0},
        {100 + 383, 50, 0},
        {100 - 383, 50, 0},
        {100, 50 + 255, 0},
        {100, 50 - 255, 0},
        {100 + 383, 50 + 255, 0},
        {100 + 385, 50, 1},
        {100 - 385, 50, 1},
        {100, 50 + 257, 1},
        {100, 50 - 257, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, classify(f, {Vector(c.x, c.y, 0)})) << c.x << ", " << c.y;

    // Corner depths are the eye's z plus the plane distance: -256 + 0.1 and -256 + 4096 = 3840.
    EXPECT_NEAR(-255.9f, f.nearTopLeft.z, 1e-3);
    EXPECT_NEAR(3840.0f, f.farBottomRight.z, 1e-1);
    EXPECT_NEAR(50 + 4096.0f, f.farTopLeft.y, 1e-1);
    EXPECT_NEAR(50 - 4096.0f, f.farBottomLeft.y, 1e-1);
}

TEST(Frustum, ClassifiesBoxesAsInsideOutsideOrStraddling)
{
    Frustum f;
    lookAtPlane(f, 0, 0, 4.0f / 3.0f);
    struct Case {
        const char* name;
        std::vector<Vector> corners;
        int expected;
    };
    // On z = 0 the edges are at 256 and 341.3. The box larger than the view has every corner
    // outside, yet no single plane has all four on its outer side, so it counts as straddling and
    // is not rejected. An empty list counts as outside.
    const std::vector<Case> cases = {
        {"small box at the centre", box(-10, -10, 10, 10), 0},
        {"box near the top edge", box(-10, 200, 10, 250), 0},
        {"box across the top edge", box(-10, 240, 10, 270), 2},
        {"box across the right edge", box(-350, -10, -330, 10), 2},
        {"box above the view", box(-10, 300, 10, 320), 1},
        {"box left of the view", box(400, -10, 420, 10), 1},
        {"box larger than the view", box(-1000, -1000, 1000, 1000), 2},
        {"box behind the eye", box(-10, -10, 10, 10, -300), 1},
        {"box past the far plane", box(-10, -10, 10, 10, 3900), 1},
        {"no corners", {}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, classify(f, c.corners)) << c.name;
}

TEST(Frustum, FollowsTheCamera)
{
    Frustum f;
    lookAtPlane(f, 0, 0, 1);
    EXPECT_EQ(1, classify(f, box(1000, 1000, 1010, 1010)));
    // Only update is called again; the shape from setup stays in force. What was out of view comes
    // in, and the old centre, about 1000 units away, goes out.
    f.update(Vector(1005, 1005, -256), Vector(1005, 1005, 256), Vector(0, 1, 0));
    EXPECT_EQ(0, classify(f, box(1000, 1000, 1010, 1010)));
    EXPECT_EQ(1, classify(f, box(-5, -5, 5, 5)));
}

TEST(Frustum, PlanesFromTheMatricesAgreeOnThePlaneZ0)
{
    RenderWindow win(320, 240);
    ASSERT_TRUE(win.ok()) << win.error();
    Renderer& r = win.renderer();
    r.beginFrame();
    // Places the camera, which sets the planes that are sampled first.
    r.setCamera(50, -30, -256);
    Frustum* f = r.frustum();

    std::vector<Vector> points;
    // A grid wide enough to reach past the visible rectangle on every side.
    for (float x = -600; x <= 700; x += 37)
        for (float y = -500; y <= 500; y += 29)
            points.push_back(Vector(x, y, 0));
    // Must be recorded before updateFrustumPlanes, which overwrites the planes in the same frustum
    // object.
    std::vector<int> fromCamera;
    for (const Vector& p : points)
        fromCamera.push_back(classifyPointsAgainstPlanes(f->planes, {p}));

    r.updateFrustumPlanes();
    int inside = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        int fromMatrices = classifyPointsAgainstPlanes(f->planes, {points[i]});
        EXPECT_EQ(fromCamera[i], fromMatrices) << points[i].x << ", " << points[i].y;
        inside += fromMatrices == 0;
    }
    // Guards against empty agreement: if both methods called everything inside, or everything
    // outside, the loop above would still pass.
    EXPECT_GT(inside, 50);
    EXPECT_LT(inside, static_cast<int>(points.size()) - 50);
    // Planes taken from matrices must be scaled to unit length as well. The inside test looks only
    // at signs and would not notice, but signedDistance would no longer be a true distance.
    for (Plane* p : f->planes)
        EXPECT_NEAR(1.0, std::sqrt(p->normal.dot(p->normal)), 1e-4);
}
