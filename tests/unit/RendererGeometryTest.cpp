// Computed corners of the renderer that need no window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/render/Renderer.h"

TEST(RendererGeometry, BeamQuadCornersLieHalfAWidthEitherSideOfTheSegment)
{
    struct Case {
        const char* name;
        Vector a, b;
        float halfWidth;
        float corners[8]; // a - p, a + p, b + p, b - p
    };
    const Case cases[] = {
        {"along x", Vector(0, 0, 0), Vector(10, 0, 0), 2, {0, 2, 0, -2, 10, -2, 10, 2}},
        {"along y", Vector(0, 0, 0), Vector(0, 10, 0), 1, {-1, 0, 1, 0, 1, 10, -1, 10}},
        {"backwards", Vector(10, 5, 0), Vector(0, 5, 0), 2, {10, 3, 10, 7, 0, 7, 0, 3}},
        {"diagonal", Vector(0, 0, 0), Vector(3, 4, 0), 5, {-4, 3, 4, -3, 7, 1, -1, 7}},
        // In front of z = 1 the cross vector turns round: same area, other corner order.
        {"a.z above 1", Vector(0, 0, 2), Vector(10, 0, 2), 2, {0, -2, 0, 2, 10, 2, 10, -2}},
        // The quad's z has no say in the width.
        {"b.z ignored", Vector(0, 0, 0), Vector(10, 0, 7), 2, {0, 2, 0, -2, 10, -2, 10, 2}},
        // No direction across: the quad collapses instead of turning into not-a-number.
        {"same point", Vector(4, 4, 0), Vector(4, 4, 0), 2, {4, 4, 4, 4, 4, 4, 4, 4}},
        {"only z differs", Vector(4, 4, 0), Vector(4, 4, 9), 2, {4, 4, 4, 4, 4, 4, 4, 4}},
        {"a.z exactly 1", Vector(0, 0, 1), Vector(10, 0, 1), 2, {0, 0, 0, 0, 10, 0, 10, 0}},
    };
    Renderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float out[8];
        renderer.beamQuad(out, c.a, c.b, c.halfWidth);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(c.corners[i], out[i], 1e-5) << "corner value " << i;
    }
}

TEST(RendererGeometry, StartsWithTheDefaultsOfAClosedWindow)
{
    Renderer renderer;
    EXPECT_FALSE(renderer.isFullscreen());
    EXPECT_FALSE(renderer.inMode2D());
    EXPECT_EQ(nullptr, renderer.fontRenderer());
    EXPECT_EQ(-1, renderer.currentTexture());
    EXPECT_TRUE(renderer.videoModes().empty());
    EXPECT_TRUE(renderer.cameraPosition()->isZero());
    EXPECT_FALSE(renderer.isCapturing());
    EXPECT_EQ(Frustum::PLANE_COUNT, static_cast<int>(renderer.frustum()->planes.size()));
}

TEST(RendererGeometry, ThrottleLetsOneCallThroughEvery125Milliseconds)
{
    Renderer renderer;
    EXPECT_TRUE(renderer.throttle125(1000));
    EXPECT_FALSE(renderer.throttle125(1100));
    EXPECT_FALSE(renderer.throttle125(1124.9f));
    EXPECT_TRUE(renderer.throttle125(1125));
    EXPECT_TRUE(renderer.throttle125(5000));
}
