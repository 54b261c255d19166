/*
 * Checks which bodies block a line of sight and how a velocity is steered and capped. The sight
 * cases share one small world: a viewer and a target are spawned on a line, a case puts a body
 * between them or changes sides and types, and canSee then gives the verdict. Bodies added inside
 * a loop are taken out again before the next round, because a leftover blocker would decide the
 * following case. The steering test needs no world and works on plain vectors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/app/Game.h"
#include "core/app/GameResourceBundle.h"
#include "core/console/GameVar.h"
#include "core/util/BasicTimer.h"
#include "gameplay/GameBody.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "objects/enemies/Sight.h"

namespace {

// A windowless Game whose root QuadTree holds the bodies each case lays on the line
// from a viewer at (0, 0) to a target at (200, 0).
class SightTest : public ::testing::Test {
protected:
    // The order matters: the variable is defined before the game looks its variables up, the tree
    // is built before bodies are spawned, and the singleton is made afresh and pointed at this
    // game before the viewer and target are created.
    void SetUp() override
    {
        clearGameVars();
        defineGameVar("frustumcull", "0", "");
        game.lookUpVariables();
        game.quadTree.build(Vector(0, 0, 0), 4096.0f, 2);
        GameplaySingleton::destroy();
        GameplaySingleton* singleton = GameplaySingleton::instance();
        singleton->resources = new GameResourceBundle();
        singleton->resources->game = &game;
        viewer = place(new GameBody(), 0, 0, kSideEnemy);
        target = place(new GameBody(), 200, 0, kSidePlayer);
    }

    // Bodies go first, while the singleton and the game's subsystems still exist. The lists are
    // cleared after the manual deletes so that the game is not left holding pointers to freed
    // bodies.
    void TearDown() override
    {
        game.deleteAllBodies();
        // What is left is player-kind, which the world never deletes.
        for (Body* body : game.bodies)
            delete body;
        game.bodies.clear();
        game.activeBodies.clear();
        GameplaySingleton::destroy();
        game.deleteSubsystems();
        clearGameVars();
    }

    // World vertices and bounds are worked out from the final position before the body is spawned,
    // so it enters the world already in its place. Plain bodies are accepted too; they carry no
    // side flags, so for them the cast gives null and the side is ignored.
    template <class Kind>
    Kind* place(Kind* body, float x, float y, unsigned side, float w = 16, float h = 16)
    {
        body->makeRectangleWhite(w, h);
        body->setPosition(Vector(x, y, 0));
        Body::updateWorldVertices(body);
        body->calculateBounds();
        if (GameBody* gameBody = dynamic_cast<GameBody*>(body))
            gameBody->sideFlags.set(side);
        game.spawnBody(body);
        return body;
    }

    // A body of that type and side between viewer and target.
    GameBody* between(const std::string& typeName, unsigned side, int kind = 0)
    {
        // At x 100 the body stands halfway along the line, and its height of 64 makes sure that
        // the line at y 0 crosses it.
        GameBody* body = place(new GameBody(typeName), 100, 0, side, 8, 64);
        body->bodyKind = kind;
        return body;
    }

    Game game;
    GameBody* viewer = nullptr;
    GameBody* target = nullptr;
};

// A missing viewer or a missing target counts as not seen.
TEST_F(SightTest, ClearLineSeesTheTarget)
{
    EXPECT_TRUE(canSee(target, viewer, false));
    EXPECT_FALSE(canSee(nullptr, viewer, false));
    EXPECT_FALSE(canSee(target, nullptr, false));
}

TEST_F(SightTest, WhatLiesBetweenDecidesTheView)
{
    struct Case {
        const char* what;
        const char* type;
        unsigned side;
        int kind;
        bool passEnemies;
        bool sees;
    };
    // The first five are looked through although enemies block, and water, lava and the detail
    // show that having a side does not change that. The doors block with either setting of the
    // flag. The two grunt rows differ only in passEnemies, and the last row shows that the flag
    // does not let the view past the player's side.
    const Case cases[] = {
        {"a pickup (neutral)", "health", 0, 2, false, true},
        {"a trigger volume (neutral)", "trigger", 0, 0, false, true},
        {"water", "water", kSideEnemy, 11, false, true},
        {"lava", "lava", kSidePlayer, 12, false, true},
        {"a detail with a side", "detail", kSideEnemy, 0, false, true},
        {"a door", "door", 0, 0, false, false},
        {"an alpha door", "alphadoor", 0, 0, true, false},
        {"another enemy, enemies block", "grunt", kSideEnemy, 0, false, false},
        {"another enemy, enemies pass", "grunt", kSideEnemy, 0, true, true},
        {"a player-side body", "friendly", kSidePlayer, 0, true, false},
    };
    for (const Case& c : cases) {
        GameBody* body = between(c.type, c.side, c.kind);
        EXPECT_EQ(canSee(target, viewer, c.passEnemies), c.sees) << c.what;
        // Taken out of the game before it is deleted, so that the game keeps no pointer to it and
        // the next case meets only its own blocker.
        game.removeBodyNow(body);
        delete body;
    }
}

// A body that is not a GameBody blocks the view whatever its solid flag says.
TEST_F(SightTest, PlainBodiesBlockSolidOrNot)
{
    for (bool solid : {true, false}) {
        Body* wall = new Body();
        wall->solid = solid;
        place(wall, 100, 0, 0, 8, 64);
        EXPECT_FALSE(canSee(target, viewer, false)) << (solid ? "solid wall" : "non-solid plain body");
        game.removeBodyNow(wall);
        delete wall;
    }
}

TEST_F(SightTest, EnemyTargetIsHiddenWhenEnemiesPass)
{
    // Assigned rather than set, so the player side given in SetUp is replaced and not added to.
    // With passEnemies the line then goes through the target as through any other enemy, and a
    // line that ends without a hit means not seen.
    target->sideFlags.flags = kSideEnemy;
    EXPECT_TRUE(canSee(target, viewer, false));
    EXPECT_FALSE(canSee(target, viewer, true)) << "the target itself lets the view pass";
}

TEST_F(SightTest, DroneLooksThroughThePlayerOthersDoNot)
{
    Player* player = place(new Player(), 100, 0, kSidePlayer);
    ASSERT_EQ(player->bodyKind, 1);
    target->sideFlags.flags = kSideEnemy;
    EXPECT_FALSE(canSee(target, viewer, false)) << "an ordinary viewer is blocked by the player";
    viewer->type = "swarmmember";
    viewer->sideFlags.flags = kSidePlayer;
    EXPECT_TRUE(canSee(target, viewer, false));
    // The player at x 100 is the nearest body on the line with nothing in front of him, so the
    // refusal comes from who is looking and not from a blocker.
    EXPECT_FALSE(canSee(player, viewer, false)) << "a drone never sees the player";
}

TEST_F(SightTest, ThePlayersSideLooksPastItsOwnEnemiesDoNot)
{
    target->sideFlags.flags = kSideEnemy;
    struct Case {
        const char* viewerType;
        unsigned viewerSide;
        const char* blockerType;
        bool sees;
    };
    const Case cases[] = {
        {"swarmmember", kSidePlayer, "swarmmember", true},
        {"swarmmember", kSidePlayer, "friendly", true},
        {"friendly", kSidePlayer, "swarmmember", true},
        {"friendly", kSidePlayer, "friendly", true},
        // An enemy's view of the player stops at his drones and his fighter, as its shots do.
        {"grunt", kSideEnemy, "swarmmember", false},
        {"grunt", kSideEnemy, "friendly", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.viewerType) + " past " + c.blockerType);
        viewer->type = c.viewerType;
        viewer->sideFlags.flags = c.viewerSide;
        // The target is put on the side opposed to the viewer. Enemy viewers are tested with
        // passEnemies on, which would let them look past a grunt but not past these player-side
        // bodies.
        target->sideFlags.flags = c.viewerSide == kSidePlayer ? kSideEnemy : kSidePlayer;
        GameBody* body = between(c.blockerType, kSidePlayer);
        EXPECT_EQ(canSee(target, viewer, c.viewerSide == kSideEnemy), c.sees);
        game.removeBodyNow(body);
        delete body;
    }
    // The friendly, like the drones, sees past the player.
    viewer->type = "friendly";
    viewer->sideFlags.flags = kSidePlayer;
    target->sideFlags.flags = kSideEnemy;
    // This player is not removed here; TearDown deletes him with the other player-kind bodies.
    place(new Player(), 100, 0, kSidePlayer);
    EXPECT_TRUE(canSee(target, viewer, false));
}

TEST_F(SightTest, TargetOffTheLineIsNotSeen)
{
    // Nothing on the segment crosses the target's polygon when the target is not there.
    GameBody* elsewhere = place(new GameBody(), 0, 300, kSidePlayer);
    // Taken out of the tree, the body is no longer found along the line from (0, 0) to (0, 300),
    // and the usual target at (200, 0) is well off it. Having a position is therefore not enough
    // to be seen.
    game.quadTree.remove(elsewhere);
    elsewhere->quadTreeNode = nullptr;
    EXPECT_FALSE(canSee(elsewhere, viewer, false)) << "no hit at all";
}

TEST(SteerTowards, PushesSidewaysAtAFifthAndCapsTheSpeed)
{
    struct Case {
        Vector start;
        Vector direction;
        float accel;
        float maxSpeed;
        Vector expected;
    };
    // Along x only a fifth of the push counts, 180 / 5 = 36, while along y it counts in full,
    // upwards and downwards.
    const Case cases[] = {
        {Vector(0, 0, 0), Vector(1, 0, 0), 180, 180, Vector(36, 0, 0)},
        {Vector(0, 0, 0), Vector(0, 1, 0), 180, 180, Vector(0, 180, 0)},
        {Vector(0, 0, 0), Vector(0, -1, 0), 200, 200, Vector(0, -200, 0)},
        // Exactly at the cap: left alone.
        {Vector(0, 100, 0), Vector(0, 1, 0), 100, 200, Vector(0, 200, 0)},
    };
    for (const Case& c : cases) {
        Vector v = c.start;
        steerTowards(v, c.direction, c.accel, c.maxSpeed);
        EXPECT_NEAR(v.x, c.expected.x, 1e-3);
        EXPECT_NEAR(v.y, c.expected.y, 1e-3);
        EXPECT_NEAR(v.z, c.expected.z, 1e-3);
    }

    // Over the cap: scaled to it along velocity + push.
    Vector v(300, 0, 0);
    // The push gives (300, 100), about 316 long. Scaled down to 250 that is roughly (237, 79), so
    // the length changes but y / x stays at 1 / 3.
    steerTowards(v, Vector(0, 1, 0), 100, 250);
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    EXPECT_NEAR(len, 250, 1e-2);
    EXPECT_NEAR(v.y / v.x, 100.0f / 300.0f, 1e-4);
}

} // namespace
