#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/world/Body.h"
#include "core/world/Collision.h"

namespace {

const float kStep = 0.025f;

struct TouchRecord {
    Body* other;
    Body* self;
    Vector normal;
    Vector contactPoint;
    float timeOfImpact;
};

// A body that remembers every contact and may refuse the collision response.
class RecordingBody : public Body {
public:
    void onTouch(TouchInfo* info) override
    {
        touches.push_back({info->other, info->self, *info->normal, *info->contactPoint, info->timeOfImpact});
    }
    bool canCollideWith(Body* other) override { return accepts; }

    std::vector<TouchRecord> touches;
    bool accepts = true;
};

std::unique_ptr<RecordingBody> box(float w, float h, float x, float y, float mass)
{
    auto b = std::make_unique<RecordingBody>();
    b->makeRectangleWhite(w, h);
    b->setPosition(Vector(x, y, 0));
    Body::updateWorldVertices(b.get());
    b->calculateBounds();
    b->setLevelMass(mass);
    return b;
}

// A 200 by 20 immovable floor whose top edge is at y = 10.
std::unique_ptr<RecordingBody> floorBody()
{
    return box(200, 20, 0, 0, 0);
}

// A 16 by 16 box of mass 100 sunk `depth` units into the floor.
std::unique_ptr<RecordingBody> crateSunkBy(float depth)
{
    return box(16, 16, 0, 10 + 8 - depth, 100);
}

void expectFinite(const Body& b, const std::string& context)
{
    for (const Vector* v : {&b.pos, &b.vel}) {
        EXPECT_TRUE(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z)) << context;
    }
}

}  // namespace

TEST(CollisionFloor, ShallowOverlapIsNoContact)
{
    for (float depth : {0.05f, 0.1f, 0.12f}) {
        auto ground = floorBody();
        auto crate = crateSunkBy(depth);
        crate->vel = Vector(0, -20, 0);
        const float startY = crate->pos.y;
        EXPECT_FALSE(collideBodies(ground.get(), crate.get(), kStep)) << depth;
        EXPECT_TRUE(crate->touches.empty() && ground->touches.empty()) << depth;
        EXPECT_FLOAT_EQ(crate->pos.y, startY) << depth;
        EXPECT_FLOAT_EQ(crate->vel.y, -20) << depth;
        EXPECT_FALSE(crate->onGround) << depth;
    }
}

TEST(CollisionFloor, RestingContactPushesUpAndSetsOnGround)
{
    auto ground = floorBody();
    auto crate = crateSunkBy(0.3f);
    crate->vel = Vector(0, -50, 0);
    const float startY = crate->pos.y;

    ASSERT_TRUE(collideBodies(ground.get(), crate.get(), kStep));
    EXPECT_NEAR(crate->pos.y, startY + 0.25f, 1e-4f);  // whole push, the floor cannot move
    EXPECT_FLOAT_EQ(ground->pos.y, 0);
    EXPECT_TRUE(crate->onGround);
    EXPECT_NEAR(crate->vel.y, 2.5f, 1e-3f);  // restitution 0.05 of the 50 units per second
    EXPECT_NEAR(crate->vel.x, 0, 1e-5f);
    EXPECT_FLOAT_EQ(ground->vel.y, 0);

    ASSERT_EQ(crate->touches.size(), 1u);
    ASSERT_EQ(ground->touches.size(), 1u);
    const TouchRecord& mine = crate->touches[0];
    const TouchRecord& theirs = ground->touches[0];
    EXPECT_EQ(mine.other, ground.get());
    EXPECT_EQ(mine.self, crate.get());
    EXPECT_EQ(theirs.other, crate.get());
    EXPECT_EQ(theirs.self, ground.get());
    EXPECT_FLOAT_EQ(mine.timeOfImpact, -0.25f);
    EXPECT_FLOAT_EQ(theirs.timeOfImpact, -0.25f);
    EXPECT_NEAR(mine.normal.x, 0, 1e-6f);
    EXPECT_NEAR(mine.normal.y, 1, 1e-6f);
    EXPECT_NEAR(theirs.normal.y, 1, 1e-6f);  // the same normal for both
    // mover pos + vel * dt * t, before the push
    EXPECT_NEAR(mine.contactPoint.y, startY + (-50 * kStep * -0.25f), 1e-4f);

    // Overlaps are reported in whole eighths, rounded towards zero.
    auto deeper = crateSunkBy(0.6f);
    const float deeperY = deeper->pos.y;
    ASSERT_TRUE(collideBodies(ground.get(), deeper.get(), kStep));
    EXPECT_NEAR(deeper->pos.y, deeperY + 0.5f, 1e-4f);
}

TEST(CollisionFloor, FrictionAndRestitutionAgainstImmovable)
{
    struct Case {
        const char* name;
        Vector vel;
        float restitution;
        Vector expected;
    };
    const Case cases[] = {
        {"slow slide stops", Vector(0.05f, 0, 0), 0.05f, Vector(0, 0, 0)},
        {"fast slide loses one percent", Vector(20, 0, 0), 0.05f, Vector(19.8f, 0, 0)},
        {"landing while sliding", Vector(20, -40, 0), 0.05f, Vector(19.8f, 2, 0)},
        {"bouncy body", Vector(0, -40, 0), 0.5f, Vector(0, 20, 0)},
        {"already leaving keeps its normal speed", Vector(20, 30, 0), 0.05f, Vector(19.8f, 30, 0)},
    };
    for (const Case& c : cases) {
        auto ground = floorBody();
        auto crate = crateSunkBy(0.3f);
        crate->vel = c.vel;
        crate->restitution = c.restitution;
        ASSERT_TRUE(collideBodies(ground.get(), crate.get(), kStep)) << c.name;
        EXPECT_NEAR(crate->vel.x, c.expected.x, 1e-3f) << c.name;
        EXPECT_NEAR(crate->vel.y, c.expected.y, 1e-3f) << c.name;
        EXPECT_FLOAT_EQ(ground->vel.x, 0) << c.name;
    }
}

TEST(CollisionPair, MovableBodiesShareThePushAndTheImpulse)
{
    // Overlapping by 0.5 units side by side: each moves a quarter unit.
    auto left = box(16, 16, 0, 0, 100);
    auto right = box(16, 16, 15.5f, 0, 300);
    left->vel = Vector(10, 0, 0);
    right->vel = Vector(-10, 0, 0);
    ASSERT_TRUE(collideBodies(right.get(), left.get(), kStep));
    EXPECT_NEAR(left->pos.x, -0.25f, 1e-4f);
    EXPECT_NEAR(right->pos.x, 15.75f, 1e-4f);
    ASSERT_EQ(left->touches.size(), 1u);
    EXPECT_NEAR(left->touches[0].normal.x, -1, 1e-6f);  // from the other towards the mover
    EXPECT_FLOAT_EQ(left->touches[0].timeOfImpact, -0.5f);
    EXPECT_FALSE(left->onGround);

    // Head-on: J = -(1.05) * 20 along x, split 3:1 by inverse mass; momentum is kept.
    EXPECT_NEAR(left->vel.x, -5.75f, 1e-3f);
    EXPECT_NEAR(right->vel.x, -4.75f, 1e-3f);
    EXPECT_NEAR(100 * left->vel.x + 300 * right->vel.x, 100 * 10 + 300 * -10, 1e-2f);

}

TEST(CollisionPair, GlancingImpulseWithFriction)
{
    auto mover = std::make_unique<Body>();
    auto other = std::make_unique<Body>();
    mover->vel = Vector(10, -5, 0);
    other->vel = Vector(0, 0, 0);
    respondToCollision(mover.get(), other.get(), Vector(0, 1, 0));
    // tangent (10, 0) loses friction 0.01, normal part (0, -5) is reversed with restitution 0.05
    EXPECT_NEAR(mover->vel.x, 9.95f, 1e-4f);
    EXPECT_NEAR(mover->vel.y, -2.375f, 1e-4f);
    EXPECT_NEAR(other->vel.x, 0.05f, 1e-4f);
    EXPECT_NEAR(other->vel.y, -2.625f, 1e-4f);

    // Only the mover's coefficients count.
    auto slippery = std::make_unique<Body>();
    auto sticky = std::make_unique<Body>();
    slippery->friction = 0;
    slippery->restitution = 0;
    sticky->friction = 1;
    sticky->restitution = 1;
    slippery->vel = Vector(10, -5, 0);
    respondToCollision(slippery.get(), sticky.get(), Vector(0, 1, 0));
    EXPECT_NEAR(slippery->vel.x, 10, 1e-4f);
    EXPECT_NEAR(slippery->vel.y, -2.5f, 1e-4f);
    EXPECT_NEAR(sticky->vel.x, 0, 1e-4f);
}

TEST(CollisionPair, NonSolidAndRefusedPairsAreOnlyTouched)
{
    {
        auto ground = floorBody();
        auto pickup = crateSunkBy(0.3f);
        pickup->solid = false;
        pickup->vel = Vector(0, -50, 0);
        const Vector start = pickup->pos;
        ASSERT_TRUE(collideBodies(ground.get(), pickup.get(), kStep));
        EXPECT_EQ(pickup->touches.size(), 1u);
        EXPECT_EQ(ground->touches.size(), 1u);
        EXPECT_TRUE(pickup->pos.equals(start));
        EXPECT_FLOAT_EQ(pickup->vel.y, -50);
        EXPECT_FALSE(pickup->onGround);

        // Tested again with the other as mover in the same step: each is touched twice.
        ASSERT_TRUE(collideBodies(pickup.get(), ground.get(), kStep));
        ASSERT_EQ(pickup->touches.size(), 2u);
        ASSERT_EQ(ground->touches.size(), 2u);
        EXPECT_EQ(pickup->touches[1].other, ground.get());
        EXPECT_NEAR(pickup->touches[1].normal.y, -1, 1e-6f);  // now towards the floor, the mover
        EXPECT_TRUE(pickup->pos.equals(start));
    }
    for (int refuser = 0; refuser < 2; ++refuser) {
        auto ground = floorBody();
        auto crate = crateSunkBy(0.3f);
        crate->vel = Vector(0, -50, 0);
        (refuser == 0 ? ground : crate)->accepts = false;
        const Vector start = crate->pos;
        ASSERT_TRUE(collideBodies(ground.get(), crate.get(), kStep));
        EXPECT_EQ(crate->touches.size(), 1u) << refuser;
        EXPECT_EQ(ground->touches.size(), 1u) << refuser;
        EXPECT_TRUE(crate->pos.equals(start)) << refuser;
        EXPECT_FLOAT_EQ(crate->vel.y, -50) << refuser;
        EXPECT_FALSE(crate->onGround) << refuser;
    }
}

TEST(CollisionPair, ImmovablePairsAndSelfAreNeverTested)
{
    auto wall = box(20, 20, 0, 0, 0);
    auto door = box(20, 20, 5, 0, 0.00005f);  // immovable though its inverse mass is not 0
    EXPECT_FALSE(collideBodies(wall.get(), door.get(), kStep));
    EXPECT_FALSE(collideBodies(door.get(), wall.get(), kStep));
    EXPECT_FALSE(collideBodies(door.get(), door.get(), kStep));
    EXPECT_TRUE(wall->touches.empty() && door->touches.empty());
    EXPECT_FLOAT_EQ(door->pos.x, 5);

    // An immovable mover pushes the movable other by the whole amount.
    auto crate = box(16, 16, 0, 17.7f, 100);
    auto ground = floorBody();
    ASSERT_TRUE(collideBodies(crate.get(), ground.get(), kStep));
    EXPECT_NEAR(crate->pos.y, 17.95f, 1e-4f);
    EXPECT_FLOAT_EQ(ground->pos.y, 0);
}

// The swept part of the test divides a step fraction by the axis length, so long edges
// never report an approach: such bodies meet by overlap in a later step. Levels are tuned
// to this; the cases below keep it from changing unnoticed.
TEST(CollisionSwept, ApproachReportedOnlyAgainstShortAxes)
{
    {
        // 16-unit boxes 2 units apart closing at 4 units per step: no contact this step.
        auto mover = box(16, 16, 0, 0, 100);
        auto other = box(16, 16, 18, 0, 100);
        mover->vel = Vector(160, 0, 0);
        EXPECT_FALSE(collideBodies(other.get(), mover.get(), kStep));
        EXPECT_TRUE(mover->touches.empty());
        EXPECT_FLOAT_EQ(mover->vel.x, 160);
    }
    {
        // 2-unit boxes 0.5 apart closing at 1 unit per step: they meet at half the step,
        // reported as 0.5 / 2 = 0.25, with a response but no push.
        auto mover = box(2, 2, 0, 0, 100);
        auto other = box(2, 2, 2.5f, 0, 0);
        mover->vel = Vector(40, 0, 0);
        ASSERT_TRUE(collideBodies(other.get(), mover.get(), kStep));
        ASSERT_EQ(mover->touches.size(), 1u);
        const TouchRecord& touch = mover->touches[0];
        EXPECT_FLOAT_EQ(touch.timeOfImpact, 0.25f);
        EXPECT_NEAR(touch.normal.x, -1, 1e-6f);
        EXPECT_NEAR(touch.normal.y, 0, 1e-6f);
        EXPECT_NEAR(touch.contactPoint.x, 40 * kStep * 0.25f, 1e-5f);
        EXPECT_FLOAT_EQ(mover->pos.x, 0);
        EXPECT_NEAR(mover->vel.x, -2, 1e-3f);  // bounced with restitution 0.05
    }
    {
        // Too far for the step on that axis: no contact.
        auto mover = box(2, 2, 0, 0, 100);
        auto other = box(2, 2, 4.5f, 0, 0);
        mover->vel = Vector(40, 0, 0);
        EXPECT_FALSE(collideBodies(other.get(), mover.get(), kStep));
    }
}

TEST(CollisionDegenerate, ManyCornersGrowTheScratchTables)
{
    auto ground = floorBody();
    auto wheel = std::make_unique<RecordingBody>();
    wheel->makeCircle(8, 360);  // 360 corners, far beyond 32 axes
    wheel->setPosition(Vector(0, 17.7f, 0));
    Body::updateWorldVertices(wheel.get());
    wheel->vel = Vector(0, -50, 0);
    auto gear = std::make_unique<RecordingBody>();
    gear->makeCircle(8, 36);
    gear->setPosition(Vector(0, -40, 0));
    Body::updateWorldVertices(gear.get());

    ASSERT_TRUE(collideBodies(ground.get(), wheel.get(), kStep));
    EXPECT_GE(collisionAxes.size(), 1u + 360u + 4u);
    EXPECT_EQ(collisionAxes.size(), collisionAxisTimes.size());
    expectFinite(*wheel, "wheel");
    EXPECT_GT(wheel->pos.y, 17.7f);
    EXPECT_TRUE(wheel->onGround);

    // Two many-cornered polygons together.
    auto other = std::make_unique<RecordingBody>();
    other->makeCircle(8, 360);
    other->setPosition(Vector(15.5f, 17.7f, 0));
    Body::updateWorldVertices(other.get());
    EXPECT_TRUE(collideBodies(other.get(), wheel.get(), kStep));
    EXPECT_GE(collisionAxes.size(), 1u + 720u);
    expectFinite(*wheel, "wheel pair");
    expectFinite(*other, "other of pair");
    EXPECT_FALSE(collideBodies(gear.get(), wheel.get(), kStep));
}

TEST(CollisionDegenerate, BadShapesNeverGiveNotANumber)
{
    struct Case {
        const char* name;
        std::vector<Vector> corners;
    };
    const Case cases[] = {
        {"zero-length edge", {Vector(-8, -8, 0), Vector(8, -8, 0), Vector(8, -8, 0), Vector(8, 8, 0), Vector(-8, 8, 0)}},
        {"collinear corners", {Vector(-8, -8, 0), Vector(0, -8, 0), Vector(8, -8, 0)}},
        {"single point", {Vector(0, -8, 0), Vector(0, -8, 0), Vector(0, -8, 0)}},
        {"one corner", {Vector(0, -8, 0)}},
        {"two corners", {Vector(-8, -8, 0), Vector(8, -8, 0)}},
        {"no corners", {}},
    };
    for (const Case& c : cases) {
        for (float vy : {0.0f, -50.0f}) {
            auto ground = floorBody();
            auto odd = std::make_unique<RecordingBody>();
            odd->localVertices = c.corners;
            odd->setPosition(Vector(0, 17.7f, 0));
            Body::updateWorldVertices(odd.get());
            odd->vel = Vector(0, vy, 0);
            collideBodies(ground.get(), odd.get(), kStep);
            collideBodies(odd.get(), ground.get(), kStep);
            expectFinite(*odd, c.name);
            expectFinite(*ground, c.name);
            for (const TouchRecord& t : odd->touches) {
                EXPECT_TRUE(std::isfinite(t.normal.x) && std::isfinite(t.normal.y)) << c.name;
                EXPECT_TRUE(std::isfinite(t.timeOfImpact)) << c.name;
                EXPECT_NEAR(t.normal.x * t.normal.x + t.normal.y * t.normal.y, 1, 1e-5f) << c.name;
            }
        }
    }

    // A doubled corner collides exactly like the plain box, wherever it sits (a repeat of
    // corner 0 at the end makes the very first edge zero-length).
    for (bool atEnd : {false, true}) {
        auto ground = floorBody();
        auto plain = crateSunkBy(0.3f);
        auto doubled = crateSunkBy(0.3f);
        CornerList& corners = doubled->localVertices;
        if (atEnd)
            corners.push_back(corners[0]);
        else
            corners.insert(corners.begin() + 1, corners[1]);
        plain->vel = doubled->vel = atEnd ? Vector(0, 0, 0) : Vector(3, -50, 0);
        ASSERT_TRUE(collideBodies(ground.get(), plain.get(), kStep)) << atEnd;
        ASSERT_TRUE(collideBodies(ground.get(), doubled.get(), kStep)) << atEnd;
        EXPECT_FLOAT_EQ(doubled->pos.y, plain->pos.y) << atEnd;
        EXPECT_FLOAT_EQ(doubled->vel.x, plain->vel.x) << atEnd;
        EXPECT_FLOAT_EQ(doubled->vel.y, plain->vel.y) << atEnd;
    }
}

TEST(CollisionDegenerate, InconsistentMassesTakeNoImpulse)
{
    // Movable by mass but with an inverse mass of 0, against an immovable floor: the
    // response has nothing to divide.
    auto ground = floorBody();
    auto crate = crateSunkBy(0.3f);
    crate->invMass = 0;
    crate->vel = Vector(5, -50, 0);
    ASSERT_TRUE(collideBodies(ground.get(), crate.get(), kStep));
    expectFinite(*crate, "inverse mass 0");
    EXPECT_FLOAT_EQ(crate->vel.x, 5);
    EXPECT_FLOAT_EQ(crate->vel.y, -50);
}
