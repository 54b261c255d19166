// Fast bodies against thin and thick solid ground through the real world step: nothing goes
// through, nothing is pushed out on the far side, and bodies that come to rest lie only a
// little way into what holds them up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/console/GameVar.h"
#include "core/util/BasicTimer.h"
#include "core/world/Body.h"
#include "core/world/BodyGeometry.h"
#include "support/StaticBlock.h"
#include "gameplay/Player.h"
#include "objects/Gib.h"

namespace {

enum class Kind { Crate, Player, Gib };
enum class Heading { Down, Right };

struct FastCase {
    const char* name;
    Kind kind;
    Heading heading;
    float speed;      // units per second, at most the clamp of 950
    float thickness;  // of the ledge or wall
};

void PrintTo(const FastCase& c, std::ostream* os)
{
    *os << c.name;
}

// Deepest any step may leave a body inside the ground: the entry depth the step allows, plus
// the push-out step of 1/8 and a little for rounding.
constexpr float kAllowedDepth = 0.2f + 0.125f + 0.01f;

class FastBodyWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearGameVars();
        defineGameVar("frustumcull", "0", "");
        gravity = defineGameVar("gravity", "-100", "");
        setTickSource([this] { return ticks; });
        game.lookUpVariables();
        game.quadTree.build(Vector(0, 0, 0), 8192.0f, 2);
        // The timer's previous reading too, so that the first frame is one step.
        game.updateTicks();
        game.updateTicks();
    }

    void TearDown() override
    {
        game.deleteAllBodies();
        game.bodies.clear();
        game.activeBodies.clear();
        game.player = nullptr;
        delete playerBody;
        game.deleteSubsystems();
        setTickSource(nullptr);
        clearGameVars();
    }

    void addGround(Body* ground)
    {
        game.addBody(ground, false);
        game.quadTree.insert(ground);
    }

    void addMover(Body* body)
    {
        Body::updateWorldVertices(body);
        body->calculateBounds();
        if (body != playerBody)
            game.addBody(body, true);
        game.addActiveBody(body);
        game.quadTree.insert(body);
    }

    Body* make(Kind kind, float x, float y)
    {
        Body* body = nullptr;
        switch (kind) {
        case Kind::Crate:
            body = new Body();
            body->type = "crate";
            body->makeRectangleWhite(5, 5);
            body->setLevelMass(10);
            break;
        case Kind::Player:
            // As the game makes its player.
            playerBody = new Player();
            body = playerBody;
            body->makeRectangleWhite(16, 16);
            body->mass = 100.0f;
            body->invMass = 0.01f;
            game.player = body;
            break;
        case Kind::Gib:
            // As spawnGibs makes one, at the small end of its sizes.
            body = new Gib();
            body->makeRectangleWhite(3, 3);
            body->solid = true;
            break;
        }
        body->setPosition(Vector(x, y, 0));
        return body;
    }

    void step()
    {
        ticks += 25.0f;
        game.updateTicks();
        game.updateWorld();
    }

    float ticks = 1000.0f;
    GameVar* gravity = nullptr;
    Game game;
    Body* playerBody = nullptr;
};

float halfHeight(const Body* body)
{
    float top = 0;
    for (const Vector& v : body->localVertices)
        top = std::max(top, v.y);
    return top;
}

class FastBodyTest : public FastBodyWorld, public ::testing::WithParamInterface<FastCase> {};

TEST_P(FastBodyTest, StopsOnTheNearSideOfTheGround)
{
    const FastCase& c = GetParam();
    if (c.heading == Heading::Right)
        gravity->setValue("0");
    // A ledge whose top is y = 0, or a wall whose left side is x = 0, and the body 60 units
    // away heading straight for it.
    Body* body = nullptr;
    if (c.heading == Heading::Down) {
        addGround(makeStaticBlock(-200, -c.thickness, 400, c.thickness));
        body = make(c.kind, 3, 60);
        body->vel.setXY(0, -c.speed);
    } else {
        addGround(makeStaticBlock(0, -200, c.thickness, 400));
        body = make(c.kind, -60, 3);
        body->vel.setXY(c.speed, 0);
    }
    addMover(body);
    const float half = halfHeight(body);

    float deepest = -1e30f;
    for (int i = 0; i < 80; ++i) {
        step();
        // The leading side's way into the ground.
        const float depth = c.heading == Heading::Down ? -(body->pos.y - half) : body->pos.x + half;
        deepest = std::max(deepest, depth);
        ASSERT_LE(depth, kAllowedDepth) << "step " << i << ": " << body->pos.toString();
    }
    // It did reach the ground, and was turned back or stopped by it (a gib bounces).
    EXPECT_GT(deepest, -0.5f);
    if (c.heading == Heading::Down) {
        EXPECT_TRUE(body->onGround);
        EXPECT_GT(body->vel.y, -c.speed / 2);
    } else {
        EXPECT_LT(body->pos.x, 0.0f);
        EXPECT_LE(body->vel.x, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, FastBodyTest,
    ::testing::Values(FastCase{"CrateAt300OntoThinLedge", Kind::Crate, Heading::Down, 300, 1},
                      FastCase{"CrateAtClampOntoThinLedge", Kind::Crate, Heading::Down, 950, 1},
                      FastCase{"CrateAtClampOntoThickLedge", Kind::Crate, Heading::Down, 950, 40},
                      FastCase{"PlayerAt600OntoThinLedge", Kind::Player, Heading::Down, 600, 2},
                      FastCase{"PlayerAtClampOntoThinLedge", Kind::Player, Heading::Down, 950, 2},
                      FastCase{"PlayerAtClampOntoThickLedge", Kind::Player, Heading::Down, 950, 40},
                      FastCase{"GibAtClampOntoThinLedge", Kind::Gib, Heading::Down, 950, 1},
                      FastCase{"GibAtClampOntoThickLedge", Kind::Gib, Heading::Down, 950, 40},
                      FastCase{"CrateAtClampIntoThinWall", Kind::Crate, Heading::Right, 950, 1},
                      FastCase{"PlayerAtClampIntoThinWall", Kind::Player, Heading::Right, 950, 2},
                      FastCase{"GibAt500IntoThinWall", Kind::Gib, Heading::Right, 500, 1},
                      FastCase{"GibAtClampIntoThinWall", Kind::Gib, Heading::Right, 950, 1}),
    [](const ::testing::TestParamInfo<FastCase>& info) { return std::string(info.param.name); });

TEST_F(FastBodyWorld, APileOfCratesStaysAboveItsLedgeAndBarelyInsideItself)
{
    // A thin ledge and twenty crates dropped onto it in four columns, the upper ones from high
    // enough to arrive fast.
    addGround(makeStaticBlock(-15, -5, 30, 5));
    std::vector<Body*> crates;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 4; ++column) {
            Body* crate = make(Kind::Crate, -9.0f + 6.0f * column + 0.3f * row, 4.0f + 30.0f * row);
            addMover(crate);
            crates.push_back(crate);
        }
    }
    for (int i = 0; i < 240; ++i) {
        step();
        for (const Body* crate : crates) {
            if (std::fabs(crate->pos.x) < 15.0f + 2.5f - 1.0f) {
                ASSERT_GT(crate->pos.y, -2.5f) << "a crate went through the ledge at step " << i;
            }
        }
    }
    int resting = 0;
    float deepest = 0;
    for (const Body* crate : crates) {
        if (crate->pos.y < -20.0f)
            continue;  // slid off the end
        ++resting;
        EXPECT_GT(crate->pos.y - 2.5f, -kAllowedDepth) << "resting in the ledge";
        for (const Body* other : crates) {
            if (other != crate)
                deepest = std::max(deepest, polygonOverlapDepth(*crate, *other));
        }
    }
    EXPECT_GE(resting, 10) << "most of the pile stays on the ledge";
    // At most an eighth of a crate's size inside another.
    EXPECT_LE(deepest, 5.0f / 8.0f);
}

} // namespace
