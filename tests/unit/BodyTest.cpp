/*
 * Checks a single body without a world around it: its defaults, motion, shape, bounds, parameters,
 * saved state, links to other bodies and particle systems, and two geometry helpers that work on
 * its corners. The motion tests set velocities directly and then call a force, an impulse or an
 * integration step with a chosen time. The shape and bounds tests depend on order: corners and
 * position come first, world vertices are updated from them, and bounds are calculated after that,
 * before any sweep. Where bad input is reported on standard output, the output is captured and
 * searched for the body's name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "core/util/Plane.h"
#include "core/world/Body.h"
#include "core/world/BodyGeometry.h"
#include "core/world/BodyParticleSystemObserver.h"
#include "presentation/fx/ParticleSystem.h"
#include "support/TestFiles.h"

namespace {

// Compares with an absolute tolerance of 0.0001, which suits the small and middling values used
// here. The context names the table row in a failure.
void expectXYZ(const Vector& v, float x, float y, float z, const std::string& context = "")
{
    EXPECT_NEAR(v.x, x, 1e-4f) << context;
    EXPECT_NEAR(v.y, y, 1e-4f) << context;
    EXPECT_NEAR(v.z, z, 1e-4f) << context;
}

float speedOf(const Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

}  // namespace

TEST(BodyDefaults, FieldsAndOwnedObjects)
{
    Body b;
    EXPECT_EQ(b.type, "default");
    EXPECT_EQ(b.idname, "generic");
    EXPECT_FLOAT_EQ(b.mass, 100);
    // Mass and inverse mass are separate fields that must agree: 1 / 100 is 0.01.
    EXPECT_FLOAT_EQ(b.invMass, 0.01f);
    EXPECT_FLOAT_EQ(b.friction, 0.01f);
    EXPECT_FLOAT_EQ(b.restitution, 0.05f);
    EXPECT_FLOAT_EQ(b.staticFrictionSpeed, 0.1f);
    EXPECT_FLOAT_EQ(b.thinkInterval, 200);
    EXPECT_FLOAT_EQ(b.gravitymultiplier, 1);
    EXPECT_TRUE(b.visible && b.solid && b.outlined && b.alwaysActive);
    EXPECT_FALSE(b.entity || b.onGround || b.textured || b.thinks || b.nonmassmover);
    EXPECT_EQ(b.textureId, -1);
    EXPECT_EQ(b.outlinewidth, 1);
    ASSERT_TRUE(b.touchInfo && b.bounds && b.particleSystemObserver);
    EXPECT_EQ(b.touchInfo->other, nullptr);
    // The observer needs its way back to the body, since a particle system that ends knows only
    // the observer.
    EXPECT_EQ(b.particleSystemObserver->body, &b);
    EXPECT_TRUE(b.localVertices.empty() && b.worldVertices.empty());
    EXPECT_FALSE(b.isImmovable());

    // The caller owns what newInstance returns.
    Body* copy = b.newInstance();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, "default");
    delete copy;
}

// The velocity gains force times inverse mass times time: 30000 * 0.01 * 0.025 is 7.5. A result
// longer than 950 is scaled back along its own direction: (600, 800) has length 1000, so both
// parts are multiplied by 0.95 to give (570, 760).
TEST(BodyMotion, ApplyForceTable)
{
    struct Case {
        const char* name;
        float mass, invMass;
        Vector startVel, force;
        float dt;
        Vector expected;
    };
    const Case cases[] = {
        {"just below immovable mass", 0.0000999f, 10010.0f, Vector(1, 2, 0), Vector(5, 5, 0), 1.0f, Vector(1, 2, 0)},
        {"mass 0 is immovable", 0.0f, 0.0f, Vector(3, 0, 0), Vector(1000, 0, 0), 1.0f, Vector(3, 0, 0)},
        {"exactly the immovable limit moves", 0.0001f, 10000.0f, Vector(), Vector(0.001f, 0, 0), 1.0f,
         Vector(10, 0, 0)},
        {"thrust of the player for one step", 100.0f, 0.01f, Vector(), Vector(30000, 0, 0), 0.025f,
         Vector(7.5f, 0, 0)},
        {"gravity pulls down", 100.0f, 0.01f, Vector(2, 0, 0), Vector(0, -60000, 0), 0.025f, Vector(2, -15, 0)},
        {"clamped to 950 in the force's direction", 100.0f, 0.01f, Vector(), Vector(0, 4000000, 0), 1.0f,
         Vector(0, 950, 0)},
        {"clamp keeps the direction of the sum", 1.0f, 1.0f, Vector(600, 0, 0), Vector(0, 800, 0), 1.0f,
         Vector(570, 760, 0)},
    };
    for (const Case& c : cases) {
        Body b;
        // Both fields are set by hand, since writing one does not update the other. The first row
        // pairs a mass just under 0.0001 with a large inverse, so it is the mass that must decide
        // that the body stays put.
        b.mass = c.mass;
        b.invMass = c.invMass;
        b.vel = c.startVel;
        b.applyForce(c.force, c.dt);
        expectXYZ(b.vel, c.expected.x, c.expected.y, c.expected.z, c.name);
    }
}

// An impulse is a change of velocity, added as it is. The limit of 950 applies to the sum: (660,
// 880) has length 1100 and is scaled by 950 / 1100 to (570, 760).
TEST(BodyMotion, ApplyImpulseTable)
{
    struct Case {
        const char* name;
        float mass;
        Vector startVel, dv;
        Vector expected;
    };
    const Case cases[] = {
        {"immovable keeps its velocity", 0.00005f, Vector(1, 1, 0), Vector(100, 0, 0), Vector(1, 1, 0)},
        {"not divided by the mass", 1000.0f, Vector(1, 0, 0), Vector(10, -5, 0), Vector(11, -5, 0)},
        {"exactly 950 stays", 100.0f, Vector(900, 0, 0), Vector(50, 0, 0), Vector(950, 0, 0)},
        {"950.5 is scaled back", 100.0f, Vector(), Vector(0, -950.5f, 0), Vector(0, -950, 0)},
        {"diagonal scaled along its direction", 100.0f, Vector(600, 800, 0), Vector(60, 80, 0),
         Vector(570, 760, 0)},
    };
    for (const Case& c : cases) {
        Body b;
        b.mass = c.mass;
        b.vel = c.startVel;
        b.applyImpulse(c.dv);
        expectXYZ(b.vel, c.expected.x, c.expected.y, c.expected.z, c.name);
        // The small slack allows for rounding when a velocity has been scaled to exactly the
        // limit.
        EXPECT_LE(speedOf(b.vel), 950.0f + 1e-3f) << c.name;
    }
}

// There are two thresholds. A level mass of 0.0000001 or less, negatives included, becomes mass 0
// with inverse 0. One of 0.0000002 is kept and gets its inverse of 5000000, yet still counts as
// immovable because it is below 0.0001.
TEST(BodyMotion, LevelMassTable)
{
    struct Case {
        float level, mass, invMass;
        bool immovable;
    };
    const Case cases[] = {
        {1e-7f, 0, 0, true},       {0, 0, 0, true},           {-3, 0, 0, true},
        {2e-7f, 2e-7f, 5e6f, true}, {0.0001f, 0.0001f, 10000, false}, {100, 100, 0.01f, false},
    };
    for (const Case& c : cases) {
        Body b;
        b.setLevelMass(c.level);
        EXPECT_FLOAT_EQ(b.mass, c.mass) << c.level;
        // The tolerance is relative to the expected inverse, so where 0 is expected nothing but 0
        // passes.
        EXPECT_NEAR(b.invMass, c.invMass, c.invMass * 1e-5f) << c.level;
        EXPECT_EQ(b.isImmovable(), c.immovable) << c.level;
    }
}

// One integration step for three kinds of body. An immovable one loses its velocity and keeps both
// positions, a mover without mass still travels, and a body in liquid is slowed for that step.
TEST(BodyMotion, IntegrateImmovableNonMassMoverAndLiquid)
{
    Body wall;
    wall.mass = 0;
    wall.setPosition(Vector(5, 5, 0));
    wall.vel = Vector(3, 4, 0);
    wall.frozenvel = Vector(3, 4, 0);
    wall.oldpos = Vector(1, 1, 0);
    Body::integrate(&wall, 1.0f);
    expectXYZ(wall.vel, 0, 0, 0);
    expectXYZ(wall.oldpos, 1, 1, 0);
    expectXYZ(wall.pos, 5, 5, 0);

    Body lift;
    lift.mass = 0;
    // This flag lets a body of mass 0 move. Its two velocities add up: (10, 20) for half a second
    // gives (5, 10).
    lift.nonmassmover = true;
    lift.setPosition(Vector(0, 0, 0));
    lift.frozenvel = Vector(10, 0, 0);
    lift.constantvelocity = Vector(0, 20, 0);
    Body::integrate(&lift, 0.5f);
    expectXYZ(lift.oldpos, 0, 0, 0);
    expectXYZ(lift.pos, 5, 10, 0);

    Body swimmer;
    swimmer.setPosition(Vector(0, 0, 0));
    swimmer.frozenvel = Vector(100, 0, 0);
    swimmer.vel = Vector(999, 0, 0);  // integration moves by frozenvel, not vel
    swimmer.inliquid = true;
    // The factor scales the step: 100 * 0.1 is 10, and half of that is 5.
    swimmer.liquidfriction = 0.5f;
    Body::integrate(&swimmer, 0.1f);
    expectXYZ(swimmer.pos, 5, 0, 0);
    EXPECT_FALSE(swimmer.inliquid);
    EXPECT_TRUE(swimmer.inliquidlastframe);
    // The first step cleared the liquid flag, so this one covers the full 10 and ends at 15.
    // Whatever puts a body in liquid has to set the flag again before each step.
    Body::integrate(&swimmer, 0.1f);
    expectXYZ(swimmer.pos, 15, 0, 0);
    EXPECT_FALSE(swimmer.inliquidlastframe);
}

TEST(BodyShape, RectangleAndCircle)
{
    Body r;
    // The position is set before the shape is made, because the world vertices are checked below
    // without a separate update.
    r.setPosition(Vector(10, 20, 0));
    r.makeRectangle(4, 2, RGBAColour(1, 2, 3, 4));
    ASSERT_EQ(r.localVertices.size(), 4u);
    ASSERT_EQ(r.worldVertices.size(), 4u);
    ASSERT_EQ(r.vertexColours.size(), 4u);
    ASSERT_EQ(r.texCoords.size(), 4u);
    // Corners are centred on the position and run counter-clockwise from the lower left. Corner 1
    // is (2, -1) locally, so at (10, 20) it stands at (12, 19).
    expectXYZ(r.localVertices[0], -2, -1, 0);
    expectXYZ(r.localVertices[2], 2, 1, 0);
    expectXYZ(r.worldVertices[1], 12, 19, 0);
    EXPECT_EQ(r.texCoords[2].toString(), "1,1");
    EXPECT_EQ(r.vertexColours[3].toString(), "1,2,3,4");

    Body c;
    c.makeCircle(10, 4);
    ASSERT_EQ(c.localVertices.size(), 4u);
    // A circle starts at the bottom and also runs counter-clockwise, a quarter turn per corner
    // with four segments.
    expectXYZ(c.localVertices[0], 0, -10, 0);
    expectXYZ(c.localVertices[1], 10, 0, 0);
    expectXYZ(c.localVertices[2], 0, 10, 0);
    expectXYZ(c.localVertices[3], -10, 0, 0);
    EXPECT_TRUE(c.texCoords.empty());
    EXPECT_EQ(c.vertexColours.size(), 4u);

    Body seven;
    seven.makeCircle(10, 7);  // step 51 degrees: 0, 51, ..., 357
    // The step is cut to whole degrees, so a count that does not divide 360 can give one corner
    // more than asked for. Code that uses the circle should read the size of the list.
    EXPECT_EQ(seven.localVertices.size(), 8u);
}

// The accepted range is 1 to 360. With more segments a step in whole degrees would come to 0, and
// with none there is nothing to divide by.
TEST(BodyShape, CircleWithSegmentsOutOfRangeMakesNothing)
{
    for (int segments : {0, -3, 361, 100000}) {
        Body c;
        StdoutCapture out;
        c.makeCircle(10, segments);
        EXPECT_TRUE(c.localVertices.empty()) << segments;
        // The message names the body by its id, which is "generic" unless it is set.
        EXPECT_NE(out.text().find("generic"), std::string::npos) << segments;
    }
    Body one;
    one.makeCircle(5, 1);
    EXPECT_EQ(one.localVertices.size(), 1u);
    Body full;
    full.makeCircle(5, 360);
    EXPECT_EQ(full.localVertices.size(), 360u);
}

// Corners are added in world coordinates, as a level gives them. The position must be set to the
// centroid before the local vertices are made, as they are the corners minus the position: (10,
// 10) - (20, 15) is (-10, -5).
TEST(BodyShape, LocalVerticesAndCentroid)
{
    Body b;
    for (const Vector& v : {Vector(10, 10, 0), Vector(30, 10, 0), Vector(30, 20, 0), Vector(10, 20, 0)})
        b.addVertex(v.x, v.y, v.z);
    b.pos = Body::computeCentroid(&b);
    expectXYZ(b.pos, 20, 15, 0);
    Body::makeLocalVertices(&b);
    ASSERT_EQ(b.localVertices.size(), 4u);
    expectXYZ(b.localVertices[0], -10, -5, 0);
    b.pos = Vector(0, 0, 0);
    // Assigning the position directly leaves the world vertices where they were; this call
    // rebuilds them from the local ones.
    Body::updateWorldVertices(&b);
    expectXYZ(b.worldVertices[2], 10, 5, 0);
    EXPECT_TRUE(b.validateShape());

    Body triangle;
    for (const Vector& v : {Vector(0, 0, 0), Vector(6, 0, 0), Vector(0, 3, 0)})
        triangle.addVertex(v.x, v.y, v.z);
    // A lopsided shape: the three corners average to (6 / 3, 3 / 3).
    expectXYZ(Body::computeCentroid(&triangle), 2, 1, 0);
}

// Shapes without area have no centroid by the area formula, which would divide by zero. The
// expected positions match the plain average of the corners, such as (0 + 5 + 10) / 3 = 5, and the
// origin when there are none.
TEST(BodyShape, DegenerateShapesGetFinitePositionAndAMessage)
{
    struct Case {
        const char* name;
        std::vector<Vector> corners;
        Vector centroid;
    };
    const Case cases[] = {
        {"collinear", {Vector(0, 0, 0), Vector(5, 0, 0), Vector(10, 0, 0)}, Vector(5, 0, 0)},
        {"one point", {Vector(3, 4, 0), Vector(3, 4, 0), Vector(3, 4, 0), Vector(3, 4, 0)}, Vector(3, 4, 0)},
        {"two corners", {Vector(0, 0, 0), Vector(4, 2, 0)}, Vector(2, 1, 0)},
        {"no corners", {}, Vector(0, 0, 0)},
    };
    for (const Case& c : cases) {
        Body b;
        b.idname = "brokenwall";
        for (const Vector& v : c.corners)
            b.addVertex(v.x, v.y, v.z);
        // The capture spans both calls, so the message may come from either of them.
        StdoutCapture out;
        const Vector centroid = Body::computeCentroid(&b);
        const bool valid = b.validateShape();
        const std::string text = out.text();
        EXPECT_TRUE(std::isfinite(centroid.x) && std::isfinite(centroid.y)) << c.name;
        expectXYZ(centroid, c.centroid.x, c.centroid.y, 0, c.name);
        EXPECT_FALSE(valid) << c.name;
        EXPECT_NE(text.find("brokenwall"), std::string::npos) << c.name << ": " << text;
    }

    Body doubled;
    doubled.idname = "doubledcorner";
    for (const Vector& v : {Vector(0, 0, 0), Vector(4, 0, 0), Vector(4, 0, 0), Vector(4, 4, 0), Vector(0, 4, 0)})
        doubled.addVertex(v.x, v.y, v.z);
    StdoutCapture out;
    EXPECT_FALSE(doubled.validateShape());
    // The doubled corner is reported but does not shift the result, as an edge of no length adds
    // no area. Averaging the five corners would give (2.4, 1.6) instead of (2, 2).
    expectXYZ(Body::computeCentroid(&doubled), 2, 2, 0);
    const std::string text = out.text();
    EXPECT_NE(text.find("doubledcorner"), std::string::npos) << text;
    EXPECT_NE(text.find("zero-length edge"), std::string::npos) << text;
}

TEST(BodyBounds, CalculateAndSweep)
{
    Body b;
    b.makeRectangleWhite(4, 2);
    b.setPosition(Vector(0, 0, 0));
    // Bounds are worked out after this update so that they match the position just set.
    Body::updateWorldVertices(&b);
    b.calculateBounds();
    // The radius reaches the farthest corner, the root of 2 * 2 + 1 * 1. The fields left and top
    // are distances from the centre and xmax is a world coordinate.
    EXPECT_NEAR(b.radius, std::sqrt(5.0f), 1e-5f);
    EXPECT_FLOAT_EQ(b.bounds->left, 2);
    EXPECT_FLOAT_EQ(b.bounds->top, 1);
    EXPECT_FLOAT_EQ(b.bounds->xmax, 2);
    EXPECT_FLOAT_EQ(b.sweptRadius, b.radius);

    b.vel = Vector(20, 0, 0);
    b.sweepBounds(1.0f);
    // The swept box is centred half way along the motion: 20 in one second puts the centre at 10.
    // Half the motion is added to the half width, 2 + 10 = 12, so the box runs from -2 to 22.
    expectXYZ(b.projectedPos, 10, 0, 0);
    EXPECT_FLOAT_EQ(b.bounds->centreX, 10);
    EXPECT_FLOAT_EQ(b.bounds->sweptRight, 12);
    EXPECT_FLOAT_EQ(b.bounds->sweptLeft, 12);
    EXPECT_FLOAT_EQ(b.bounds->xmax, 22);  // 20 beyond the body's right edge
    EXPECT_FLOAT_EQ(b.bounds->xmin, -2);  // and still holding the body where it stands
    EXPECT_NEAR(b.sweptRadius, 10 + 2 * b.radius, 1e-5f);  // the motion is longer than the radius

    Body slow;
    slow.makeRectangleWhite(4, 2);
    slow.calculateBounds();
    slow.vel = Vector(0, -2, 0);
    slow.sweepBounds(1.0f);
    // The motion of 2 is shorter than the radius of about 2.24, so one radius is added to half the
    // motion instead of two.
    EXPECT_NEAR(slow.sweptRadius, 1 + slow.radius, 1e-5f);
    // Half the height plus half the motion, 1 + 1. With the centre at -1 the box runs from -3 to
    // 1.
    EXPECT_FLOAT_EQ(slow.bounds->sweptBottom, 2);
    EXPECT_FLOAT_EQ(slow.bounds->ymin, -3);  // the bottom after the whole motion
    EXPECT_FLOAT_EQ(slow.bounds->ymax, 1);   // the top before it

    // Turned round, both sides widen by the same half motion again.
    b.vel = Vector(-20, 0, 0);
    b.sweepBounds(1.0f);
    EXPECT_FLOAT_EQ(b.bounds->sweptLeft, 12);
    EXPECT_FLOAT_EQ(b.bounds->sweptRight, 12);

    // The radius never shrinks.
    b.localVertices.clear();
    // The old corners are cleared from both lists, so that the smaller square is the whole shape.
    b.worldVertices.clear();
    b.makeRectangleWhite(1, 1);
    b.vel = Vector(0, 0, 0);
    b.calculateBounds();
    // The new square alone would have a radius of about 0.71; the larger value from before is
    // kept.
    EXPECT_NEAR(b.radius, std::sqrt(5.0f), 1e-5f);
    // The box does shrink, unlike the radius, and with no velocity the swept half width is the
    // plain one.
    EXPECT_FLOAT_EQ(b.bounds->sweptLeft, 0.5f);
}

// Boxes that only touch do not overlap. The first spans -1 to 1 and its neighbours begin exactly
// at 1, while the last begins at 0.9 on both axes. Two of the pairs are asked both ways round, as
// the answer must not depend on which body asks.
TEST(BodyBounds, OverlapIsOpen)
{
    // Hands out a body the test must delete, with its bounds already matching its place.
    auto box = [](float x, float y) {
        Body* b = new Body();
        b->makeRectangleWhite(2, 2);
        b->setPosition(Vector(x, y, 0));
        Body::updateWorldVertices(b);
        b->calculateBounds();
        return b;
    };
    Body* a = box(0, 0);
    Body* sharedEdge = box(2, 0);
    Body* sharedTop = box(0, 2);
    Body* overlapping = box(1.9f, 1.9f);
    EXPECT_FALSE(a->boundsOverlap(sharedEdge));
    EXPECT_FALSE(sharedEdge->boundsOverlap(a));
    EXPECT_FALSE(a->boundsOverlap(sharedTop));
    EXPECT_TRUE(a->boundsOverlap(overlapping));
    EXPECT_TRUE(overlapping->boundsOverlap(a));
    delete a;
    delete sharedEdge;
    delete sharedTop;
    delete overlapping;
}

// A value switches the glow on only when it is exactly "true". A number is read from its leading
// digits, so "12abc" gives 12. Names that are not known are skipped without output.
TEST(BodyParams, GlowNamesIgnoreCaseValuesDoNot)
{
    struct Case {
        std::map<std::string, std::string> params;
        bool glow;
        int steps;
        std::string printed;
    };
    const Case cases[] = {
        {{{"GLOW", "true"}, {"GlowSteps", "7"}}, true, 7, "bHasGlow: 1\nglowSteps: 7\n"},
        {{{"glow", "True"}}, false, 0, "bHasGlow: 0\n"},
        {{{"glowsteps", "12abc"}, {"other", "x"}}, false, 12, "glowSteps: 12\n"},
        {{{"glowy", "true"}}, false, 0, ""},
    };
    for (const Case& c : cases) {
        Body b;
        StdoutCapture out;
        b.setParams(c.params);
        EXPECT_EQ(out.text(), c.printed);
        EXPECT_EQ(b.bHasGlow, c.glow);
        EXPECT_EQ(b.glowSteps, c.steps);
    }
}

TEST(BodyState, WriteAndReadBackThroughAFile)
{
    // The values differ from one vector to the next, so two attributes swapped on writing or
    // reading would show.
    Body saved;
    saved.renderpos = Vector(1.5f, 2.5f, 0);
    saved.oldpos = Vector(-3, 4, 0);
    saved.pos = Vector(100.25f, -7, 0);
    saved.vel = Vector(12, -950, 0);
    saved.frozenvel = Vector(11, -940, 0);
    saved.constantvelocity = Vector(0, 30, 0);
    saved.nonmassmover = true;
    saved.isfiring = true;
    saved.nextthink = 1234.5f;
    saved.gravitymultiplier = 0.25f;
    saved.liquidfriction = 0.75f;
    saved.inliquid = true;
    saved.inliquidlastframe = true;
    saved.cancleanup = true;
    saved.texture = "data/images/crate.png";
    saved.autoid = 42;

    TempDir dir;
    const std::string path = dir.file("save.xml");
    {
        TiXmlDocument doc;
        TiXmlElement* custom = new TiXmlElement("custom");
        // The document takes ownership of the element, so it is not deleted here.
        doc.LinkEndChild(custom);
        saved.writeState(custom);
        ASSERT_TRUE(doc.SaveFile(path.c_str()));
    }
    const std::string text = readFile(path);
    // Floats are written with six decimals, whole numbers plainly and vectors as three parts with
    // commas.
    EXPECT_NE(text.find("nextthink=\"1234.500000\""), std::string::npos) << text;
    EXPECT_NE(text.find("autoid=\"42\""), std::string::npos) << text;
    EXPECT_NE(text.find("vel=\"12,-950,0\""), std::string::npos) << text;
    const char* order[] = {"renderpos=", "oldpos=", "pos=", "vel=", "frozenvel=", "constantvelocity=",
                           "nonmassmover=", "isfiring=", "nextthink=", "gravitymultiplier=", "liquidfriction=",
                           "inliquid=", "inliquidlastframe=", "cancleanup=", "texture=", "autoid="};
    size_t at = 0;
    for (const char* name : order) {
        // The leading space keeps "pos=" from matching inside "renderpos=" or "oldpos=", and
        // "vel=" inside "frozenvel=". Each search starts after the previous find, so the loop
        // fails if the attributes change their order.
        const size_t found = text.find(std::string(" ") + name, at);
        ASSERT_NE(found, std::string::npos) << name;
        at = found + 1;
    }

    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(path.c_str()));
    Body loaded;
    loaded.textureId = 9;
    loaded.readState(doc.RootElement());
    expectXYZ(loaded.renderpos, 1.5f, 2.5f, 0);
    expectXYZ(loaded.oldpos, -3, 4, 0);
    expectXYZ(loaded.pos, 100.25f, -7, 0);
    expectXYZ(loaded.vel, 12, -950, 0);
    expectXYZ(loaded.frozenvel, 11, -940, 0);
    expectXYZ(loaded.constantvelocity, 0, 30, 0);
    EXPECT_TRUE(loaded.nonmassmover && loaded.isfiring && loaded.inliquid && loaded.inliquidlastframe &&
                loaded.cancleanup);
    EXPECT_FLOAT_EQ(loaded.nextthink, 1234.5f);
    EXPECT_FLOAT_EQ(loaded.gravitymultiplier, 0.25f);
    EXPECT_FLOAT_EQ(loaded.liquidfriction, 0.75f);
    EXPECT_EQ(loaded.texture, "data/images/crate.png");
    EXPECT_EQ(loaded.textureId, 9);  // stored directly, the cached id is not reset
    EXPECT_EQ(loaded.autoid, 42);
}

// What is missing is not treated alike. Vectors and the texture keep the body's present value,
// while flags become false and numbers become 0. Reading an incomplete state therefore resets part
// of a body, here the gravity multiplier from 3 to 0.
TEST(BodyState, MissingAttributes)
{
    TiXmlDocument doc;
    // Parse may return null, so the document's error flag is asked as well.
    ASSERT_TRUE(doc.Parse("<custom pos=\"5,6,0\" inliquid=\"True\" isfiring=\"true\"/>") || !doc.Error());
    Body b;
    b.vel = Vector(7, 8, 0);
    b.inliquid = true;
    b.cancleanup = true;
    b.texture = "keep.png";
    b.gravitymultiplier = 3;
    b.autoid = 5;
    b.readState(doc.RootElement());
    expectXYZ(b.pos, 5, 6, 0);
    expectXYZ(b.vel, 7, 8, 0);
    EXPECT_FALSE(b.inliquid);  // only exactly "true" counts
    EXPECT_TRUE(b.isfiring);
    EXPECT_FALSE(b.cancleanup);
    EXPECT_EQ(b.texture, "keep.png");
    EXPECT_FLOAT_EQ(b.gravitymultiplier, 0);
    EXPECT_EQ(b.autoid, 0);

    // A null element changes nothing, the flags and numbers included.
    b.readState(nullptr);
    expectXYZ(b.pos, 5, 6, 0);
    EXPECT_TRUE(b.isfiring);
}

// A body may list the same target more than once, and a removal takes out the first entry alone:
// b, c, b becomes c, b.
TEST(BodyTargets, RemoveKeepsOrderAndDeletionUnlinks)
{
    Body* a = new Body();
    Body* b = new Body();
    Body* c = new Body();
    a->idname = "a";
    b->idname = "b";
    c->idname = "c";
    a->addTarget(b);
    a->addTarget(c);
    a->addTarget(b);
    a->removeTarget(b);
    ASSERT_EQ(a->targetBodies.size(), 2u);
    EXPECT_EQ(a->targetBodies[0], c);
    EXPECT_EQ(a->targetBodies[1], b);
    // The text lists the ids in the order of the list, so the remaining b comes after c.
    EXPECT_NE(a->toString().find(" target pointers: c, b, "), std::string::npos) << a->toString();

    c->addTarget(b);
    c->addTarget(c);
    delete b;  // every list that named b forgets it
    ASSERT_EQ(a->targetBodies.size(), 1u);
    EXPECT_EQ(a->targetBodies[0], c);
    ASSERT_EQ(c->targetBodies.size(), 1u);
    EXPECT_EQ(c->targetBodies[0], c);

    // Here the body being deleted is in its own list too, so the unlinking has to cope with being
    // both the one that points and the one pointed at.
    delete c;  // targets itself and is targeted by a
    EXPECT_TRUE(a->targetBodies.empty());

    Body* d = new Body();
    d->addTarget(a);
    delete a;  // the referrer d must not keep a
    EXPECT_TRUE(d->targetBodies.empty());
    delete d;

    // The world may unlink a body before deleting it.
    Body e, f;
    // The two point at each other, so unlinking one has to clear its own list and its entry in the
    // other's.
    e.addTarget(&f);
    f.addTarget(&e);
    f.unlinkAll();
    EXPECT_TRUE(e.targetBodies.empty());
    EXPECT_TRUE(f.targetBodies.empty());
}

TEST(BodyText, ToStringFields)
{
    Body b;
    b.pos = Vector(1, 2, 0);
    b.vel = Vector(0.5f, 0, 0);
    b.idname = "door1";
    b.targets = "switch1";
    b.mass = 0;
    b.invMass = 0;
    b.solid = false;
    // The whole text is compared, spaces included. Flags print as 1 or 0, and a body without
    // target bodies has no section for them, though its target names are shown.
    EXPECT_EQ(b.toString(), " pos: 1,2,0 vel: 0.5,0,0 type: default id: door1 targets: switch1 mass: 0 invMass: 0 "
                            "visible: 1 solid: 0 camera: 0,0,0");
}

TEST(BodyParticles, AttachMoveEndAndRelease)
{
    // The systems belong to the test and outlive the body, which holds plain pointers to them.
    ParticleSystem ended, kept, other;
    Body* b = new Body();
    b->attachParticleSystem(&ended);
    b->attachParticleSystem(&kept);
    ASSERT_EQ(b->particleSystems.size(), 2u);
    ASSERT_EQ(kept.observers.size(), 1u);
    // Attaching links both ways: the body lists the system, and the system lists the body's
    // observer.
    EXPECT_EQ(kept.observers.front(), b->particleSystemObserver.get());

    b->renderpos = Vector(3, 4, 0);
    b->moveParticleSystems();
    expectXYZ(kept.origin, 3, 4, 0);
    expectXYZ(kept.endPoint, 3, 4, 0);

    // Integration moves the systems along.
    b->setPosition(Vector(0, 0, 0));
    // The step takes pos to 10 while the systems stay at 0, since they follow the position the
    // body is drawn at.
    b->frozenvel = Vector(10, 0, 0);
    Body::integrate(b, 1.0f);
    expectXYZ(ended.origin, 0, 0, 0);  // renderpos, not pos

    // This is how a system reports its end. The observer takes that one system off the body's list
    // and leaves the other.
    ended.notifyObservers();
    ASSERT_EQ(b->particleSystems.size(), 1u);
    EXPECT_EQ(b->particleSystems[0], &kept);

    b->detachParticleSystem(&other);  // not attached: nothing happens
    EXPECT_EQ(b->particleSystems.size(), 1u);

    kept.stopDelay = 0.75f;
    // A system still attached is told to stop: it no longer emits and its stop timer takes the
    // value of its stop delay. The observer goes from its list, as it would otherwise point into
    // the deleted body.
    delete b;  // lets go of what it still holds
    EXPECT_TRUE(kept.observers.empty());
    EXPECT_FALSE(kept.emitting);
    EXPECT_FLOAT_EQ(kept.stopTimer, 0.75f);
}

// The answer is 0 when the body is in front of all the planes, 2 when it crosses one, and 1 when
// it is wholly behind one. The square spans x from 4 to 6, so it is in front of 0, across 5 and
// behind 10.
TEST(BodyGeometryTest, ClassifyAgainstPlanes)
{
    Body b;
    b.makeRectangleWhite(2, 2);
    b.setPosition(Vector(5, 0, 0));
    Body::updateWorldVertices(&b);

    // Without planes there is nothing to be behind, so the body counts as in front.
    EXPECT_EQ(classifyBodyAgainstPlanes({}, b), 0);
    Plane rightOfZero;  // x >= 0 in front
    rightOfZero.normal = Vector(1, 0, 0);
    rightOfZero.distance = 0;
    Plane rightOfFive;
    rightOfFive.normal = Vector(1, 0, 0);
    rightOfFive.distance = 5;
    Plane rightOfTen;
    rightOfTen.normal = Vector(1, 0, 0);
    rightOfTen.distance = 10;
    EXPECT_EQ(classifyBodyAgainstPlanes({&rightOfZero}, b), 0);
    EXPECT_EQ(classifyBodyAgainstPlanes({&rightOfZero, &rightOfFive}, b), 2);
    // Being behind one plane outweighs crossing another, whichever the body crosses first.
    EXPECT_EQ(classifyBodyAgainstPlanes({&rightOfFive, &rightOfTen}, b), 1);

    Body empty;
    // A body without corners counts as behind as soon as there is a plane.
    EXPECT_EQ(classifyBodyAgainstPlanes({&rightOfZero}, empty), 1);
}

// The area carries a sign, positive for counter-clockwise corners. The first three corners of the
// rectangle make a triangle of 4 * 2 / 2 = 4. Fewer than three enclose nothing, and a negative
// count is taken the same way.
TEST(BodyGeometryTest, PolygonAreaOfTheFirstCornersClosesBackToTheFirst)
{
    // A 4 by 2 rectangle, counter-clockwise from the origin.
    const std::vector<Vector> rectangle = {Vector(0, 0, 0), Vector(4, 0, 0), Vector(4, 2, 0), Vector(0, 2, 0)};
    std::vector<Vector> clockwise(rectangle.rbegin(), rectangle.rend());
    struct Case {
        const std::vector<Vector>* corners;
        int count;
        float area;
    };
    const Case cases[] = {
        {&rectangle, 4, 8.0f},  {&clockwise, 4, -8.0f},
        // The first three corners: the closing edge runs from the third back to the first.
        {&rectangle, 3, 4.0f},  {&clockwise, 3, -4.0f},
        {&rectangle, 2, 0.0f},  {&rectangle, 1, 0.0f},  {&rectangle, 0, 0.0f}, {&rectangle, -3, 0.0f},
        // More than there are: all of them.
        {&rectangle, 9, 8.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.area, polygonArea(*c.corners, c.count)) << c.count << " corners";
    // The count is held to the size of the list, so asking an empty list for three corners reads
    // nothing.
    EXPECT_FLOAT_EQ(0.0f, polygonArea({}, 3));
}
