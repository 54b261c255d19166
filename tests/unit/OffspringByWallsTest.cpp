/*
 * Sets enemies just left of a thin solid wall, makes them bring out others, and checks that these
 * stay left of the wall's near face. The fixture builds the wall once per test, and each test then
 * spawns its enemy, runs the world and measures positions. The first two tests compare body
 * centres after some play; the last measures corners straight after the split.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "objects/enemies/Bacteria.h"
#include "objects/enemies/SpawnerGrunt.h"
#include "unit/EnemyWorldFixture.h"

namespace {

// Enemies that bring others into the level pressed against a thin wall, away from the player:
// what they bring must come out on their own side of it.
class OffspringByWalls : public enemytest::EnemyWorldTest {
protected:
    static constexpr float kWallLeft = 522.0f;
    static constexpr float kWallRight = 534.0f;

    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so this stops before
        // player is used.
        if (HasFatalFailure())
            return;
        player->notarget = true;
        // The wall is given by its middle and width: 528 and 12.
        block((kWallLeft + kWallRight) / 2, 100, kWallRight - kWallLeft, 200, true);
    }

    void expectOnTheNearSide(const std::vector<GameBody*>& bodies)
    {
        for (GameBody* body : bodies) {
            EXPECT_LT(body->pos.x, kWallLeft) << body->type << " at " << body->pos.x << "," << body->pos.y
                                              << " came out beyond the wall";
        }
    }
};

TEST_F(OffspringByWalls, ASpawnerGruntAgainstAWallReleasesOnItsOwnSide)
{
    SpawnerGrunt* grunt = spawn<SpawnerGrunt>("spawnergrunt", 505, 16, 1);
    grunt->setParams({{"spawntype", "chaingungrunt"}, {"maxalive", "10"}, {"spawndelay", "100"}});
    // The time limit ends the loop if the grunt stops releasing; the count below then fails.
    while (grunt->children.size() < 10u && gameTime() < 5000) {
        holdPlayerAt(8);
        // Put back every frame, so that its own movement cannot carry it off the wall.
        grunt->setPosition(Vector(505, 16, 0));
        grunt->vel.setXYZ(0, 0, 0);
        frame(100);
    }
    ASSERT_EQ(grunt->children.size(), 10u);
    play(500);
    expectOnTheNearSide(grunt->children);
}

TEST_F(OffspringByWalls, AGermAgainstAWallSplitsOnItsOwnSide)
{
    std::vector<GameBody*> germs;
    for (int round = 0; round < 12; ++round) {
        Bacteria* germ = spawn<Bacteria>("bacteria", 511, 60, 1);
        germ->split();
        play(300);
        for (Bacteria* g : all<Bacteria>())
            germs.push_back(g);
        ASSERT_EQ(germs.size(), 2u) << "round " << round;
        expectOnTheNearSide(germs);
        // Germs left over would be counted in the next round, which expects exactly two.
        for (GameBody* g : germs)
            gameInstance.killBody(g);
        germs.clear();
        play(50);
    }
}

// Farther off, the child's centre falls short of the wall but its corners would reach into it.
TEST_F(OffspringByWalls, AGermNearAWallSplitsClearOfIt)
{
    for (int round = 0; round < 24; ++round) {
        Bacteria* germ = spawn<Bacteria>("bacteria", 503, 60, 1);
        germ->split();
        for (Bacteria* g : all<Bacteria>()) {
            float right = g->pos.x;
            for (const Vector& corner : g->worldVertices)
                right = std::max(right, corner.x);
            // Touching the wall face is allowed, reaching past it is not.
            EXPECT_LE(right, kWallLeft) << "round " << round << ": a germ set down at " << g->pos.x
                                        << " reaches into the wall";
            gameInstance.killBody(g);
        }
        play(50);
    }
}

} // namespace
