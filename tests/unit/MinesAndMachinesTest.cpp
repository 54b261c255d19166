/*
 * Plays out short scenes with mines, hard drives, engineers and balls of death, and checks the
 * health, sounds and movement that follow. A scene holds the player at an x position, puts bodies
 * down, and lets time run through holdUntil, which takes the player's x, a limit in milliseconds
 * and a condition that ends the wait early. A condition that returns false throughout makes the
 * scene run its full time, which is how the tests show that something does not happen. Bodies that
 * need level parameters go through place, the others through spawn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/world/TouchInfo.h"
#include "objects/enemies/BallOfDeath.h"
#include "objects/enemies/Emplacement.h"
#include "objects/enemies/Engineer.h"
#include "objects/enemies/HardDrive.h"
#include "objects/enemies/ProxyGrenade.h"
#include "unit/RecordedEnemyWorld.h"

namespace {

class MinesAndMachines : public enemytest::RecordedEnemyWorldTest {
protected:
    // A body made by type name with its parameters read before it is set down, as the level
    // reader does.
    template <class Kind>
    Kind* place(const std::string& type, float x, float y, const std::map<std::string, std::string>& params,
                float size = 16)
    {
        // The order matters: the parameters are read before the start state is applied, so that
        // state can depend on them, and the body enters the world last. Bodies that are not
        // enemies skip the start state.
        Body* body = gameInstance.bodyFactory->create(type);
        body->makeRectangleWhite(size, size);
        body->setParams(params);
        if (EnemyBase* enemy = dynamic_cast<EnemyBase*>(body))
            enemy->applyStartState();
        EnemyBase::placeInWorld(body, Vector(x, y, 0));
        // Null when the type name makes something other than Kind, so the two must agree.
        return dynamic_cast<Kind*>(body);
    }

    // Calls the touch handler directly, without a collision, so no game time passes between two
    // calls in a row.
    void touch(Body* body, Body* by)
    {
        TouchInfo info;
        info.self = body;
        info.other = by;
        body->onTouch(&info);
    }
};

TEST_F(MinesAndMachines, MineBlowsUpWhenThePlayerComesNearInSight)
{
    holdPlayerAt(8);
    ProxyGrenade* mine = spawn<ProxyGrenade>("proxygrenade", 208, 12);
    holdUntil(8, 500, [] { return false; });
    ASSERT_TRUE(alive(mine)) << "200 units away is safe";
    // The player now stands 88 units from the mine at 208.
    holdUntil(120, 300, [&] { return !alive(mine); });
    EXPECT_FALSE(alive(mine));
    EXPECT_EQ(player->health, 900) << "one blast of 100";
    EXPECT_EQ(plays(Emplacement::kExplosionSound), 1);
}

// A mine with a life to spare comes back armed, as one loaded from a save game in between does:
// it came back showing its warning and let the player walk over it.
TEST_F(MinesAndMachines, AMineWithALifeToSpareComesBackArmed)
{
    holdPlayerAt(8);
    ProxyGrenade* mine = place<ProxyGrenade>("proxygrenade", 208, 12, {{"lives", "2"}});
    holdUntil(120, 300, [&] { return mine->inlimbo; });
    ASSERT_TRUE(mine->inlimbo) << "the first blast";
    EXPECT_EQ(player->health, 900);
    // The player steps back to 200 units first, so the mine can return without going off at once.
    holdUntil(8, 3500, [&] { return !mine->inlimbo; });
    ASSERT_FALSE(mine->inlimbo) << "back after three seconds";
    ASSERT_TRUE(alive(mine));
    holdUntil(120, 300, [&] { return !alive(mine); });
    EXPECT_FALSE(alive(mine)) << "the second life ends in a blast too";
    EXPECT_EQ(player->health, 800);
    EXPECT_EQ(plays(Emplacement::kExplosionSound), 2);
}

TEST_F(MinesAndMachines, WhatDoesNotSetAMineOff)
{
    for (const char* what : {"a wall between", "notarget", "a second mine", "a shot at it"}) {
        SCOPED_TRACE(what);
        const std::string w = what;
        holdPlayerAt(8);
        player->notarget = w == "notarget";
        // All four cases share one world, so sounds recorded in an earlier case must not count in
        // this one.
        recording.plays.clear();
        Body* wall = w == "a wall between" ? block(50, 40, 16, 120, true) : nullptr;
        // At 80 the mine is 72 units from the player, near enough to go off, so the wall or
        // notarget must be what holds it back. At 400 the player is too far away to be the cause,
        // which leaves the other mine or the shot as what is tested.
        const float x = w == "a second mine" || w == "a shot at it" ? 400 : 80;
        ProxyGrenade* mine = spawn<ProxyGrenade>("proxygrenade", x, 12);
        ProxyGrenade* other = w == "a second mine" ? spawn<ProxyGrenade>("proxygrenade", x + 30, 12) : nullptr;
        if (w == "a shot at it")
            mine->takeDamage(500, DamageType::chaingun);
        holdUntil(8, 500, [] { return false; });
        EXPECT_TRUE(alive(mine));
        EXPECT_FALSE(mine->exploded);
        EXPECT_EQ(player->health, 1000);
        EXPECT_EQ(plays(Emplacement::kExplosionSound), 0);
        player->notarget = false;
        gameInstance.killBody(mine);
        if (other) {
            // The blast of one leaves the other lying there.
            EXPECT_TRUE(alive(other));
            gameInstance.killBody(other);
        }
        if (wall)
            gameInstance.killBody(wall);
        holdUntil(8, 100, [] { return false; });
    }
}

TEST_F(MinesAndMachines, AnEnemyNearAMineSetsItOffAndTakesTheBlast)
{
    holdPlayerAt(8);
    ProxyGrenade* mine = spawn<ProxyGrenade>("proxygrenade", 600, 12);
    // Within the blast, but too far from the grunt to see it as a victim.
    ProxyGrenade* neighbour = spawn<ProxyGrenade>("proxygrenade", 540, 12);
    GameBody* grunt = spawn<GameBody>("kamikazegrunt", 660, 12);
    grunt->thinks = false;
    // Enough health to survive the blast, so the loss of 100 can be read off exactly.
    grunt->health = 1000;
    holdUntil(8, 300, [&] { return !alive(mine); });
    EXPECT_FALSE(alive(mine));
    EXPECT_EQ(grunt->health, 900);
    EXPECT_TRUE(alive(neighbour)) << "mines cannot be hurt, so the blast does not set it off";
}

TEST_F(MinesAndMachines, MachinesShowTheirHealthAndAnEngineerRepairsThemToTheirMaximum)
{
    holdPlayerAt(8);
    // The parameter sets the maximum as well as the current health, as the text shows.
    HardDrive* drive = place<HardDrive>("harddrive", 300, 12, {{"health", "300"}});
    EXPECT_EQ(drive->healthText(), "300/300");
    drive->takeDamage(120, DamageType::rocket);
    EXPECT_EQ(drive->healthText(), "180/300");
    Engineer* engineer = spawn<Engineer>("engineer", 340, 12);
    std::vector<int> steps{drive->health};
    // The condition serves as an observer: it notes each new health value and never ends the wait,
    // so a change after the maximum was reached would show up as an extra step.
    holdUntil(8, 2000, [&] {
        if (steps.empty() || steps.back() != drive->health)
            steps.push_back(drive->health);
        return false;
    });
    // Each repair adds 50, and the last is cut short: 280 + 50 would be 330, but the maximum is
    // 300.
    EXPECT_EQ(steps, (std::vector<int>{180, 230, 280, 300}));
    EXPECT_TRUE(engineer->repairing);
    EXPECT_GE(plays(Engineer::kRepairSound), 1) << "sparks while the player is near";

    // A machine placed without "health" is repaired up to 200.
    HardDrive* plain = spawn<HardDrive>("harddrive", 700, 12);
    plain->health = 20;
    spawn<Engineer>("engineer", 740, 12);
    holdUntil(8, 3000, [] { return false; });
    EXPECT_EQ(plain->health, 200);
}

TEST_F(MinesAndMachines, EngineerChoosesTheNearestMachineWithinReach)
{
    struct Case {
        const char* what;
        float cpuAt, driveAt; // offsets from the engineer; 0 for none
        float heading;        // sign of the engineer's velocity after a few thinks
    };
    const Case cases[] = {{"cpu nearer on the left", -100, 150, -1},
                          {"drive nearer on the right", -150, 100, 1},
                          {"both out of reach", -400, 420, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        holdPlayerAt(8);
        const float x = 1000;
        GameBody* cpu = spawn<GameBody>("cpu", x + c.cpuAt, 12);
        GameBody* drive = spawn<GameBody>("harddrive", x + c.driveAt, 12);
        Engineer* engineer = spawn<Engineer>("engineer", x, 12);
        // Holding the player at 400 keeps the engineer 600 units away, inside the 800 at which
        // ordinary enemies freeze. From 8 it would be 992.
        holdUntil(400, 300, [] { return false; });
        // Standing still needs its own check, since a product with a heading of 0 could not be
        // greater than 0.
        if (c.heading == 0)
            EXPECT_FLOAT_EQ(engineer->vel.x, 0);
        else
            EXPECT_GT(engineer->vel.x * c.heading, 0) << engineer->vel.x;
        for (Body* b : {static_cast<Body*>(cpu), static_cast<Body*>(drive), static_cast<Body*>(engineer)})
            gameInstance.killBody(b);
        holdUntil(400, 100, [] { return false; });
    }
}

TEST_F(MinesAndMachines, FarFromThePlayerRepairsGoOnWithoutSparks)
{
    holdPlayerAt(8);
    HardDrive* drive = spawn<HardDrive>("harddrive", 620, 12);
    drive->health = 50;
    spawn<Engineer>("engineer", 650, 12);
    // The engineer is 642 units from the player: near enough to go on working, too far for sparks.
    holdUntil(8, 1200, [] { return false; });
    EXPECT_GT(drive->health, 50);
    EXPECT_EQ(plays(Engineer::kRepairSound), 0);
}

TEST_F(MinesAndMachines, BallOfDeathTravelsOutRestsAndComesBack)
{
    holdPlayerAt(8);
    // Far beyond the 800 units that freeze ordinary enemies.
    BallOfDeath* ball = place<BallOfDeath>("ballofdeath", 1500, 200,
                                           {{"openoffset", "200,0,0"}, {"speed", "100"}, {"timeopen", "1000"}});
    const float start = gameTime();
    const float out = holdUntil(8, 3000, [&] { return ball->isopen; });
    ASSERT_GT(out, 0);
    // 200 units at a speed of 100 take two seconds.
    EXPECT_NEAR(out - start, 2000, 150);
    // The ball ends exactly on its far point, 1500 + 200, without overshooting by part of a step.
    EXPECT_FLOAT_EQ(ball->pos.x, 1700);
    // The ball still counts as open while it travels back; isopen drops once it has arrived.
    const float leaves = holdUntil(8, 2000, [&] { return ball->isclosing; });
    EXPECT_NEAR(leaves - out, 1000, 150);
    const float back = holdUntil(8, 3000, [&] { return !ball->isopen; });
    EXPECT_NEAR(back - leaves, 2000, 150);
    EXPECT_FLOAT_EQ(ball->pos.x, 1500);
    // It rests at the start as long as at the far end before it sets out again.
    const float again = holdUntil(8, 2000, [&] { return ball->vel.x > 0; });
    EXPECT_NEAR(again - back, 1000, 150);
}

TEST_F(MinesAndMachines, BallOfDeathCrushesOnlyThePlayerAndAtMostTenTimesASecond)
{
    holdPlayerAt(8);
    // Each crush costs 500, so the player needs health for several, and no armour that could
    // soften them.
    player->health = 5000;
    player->maxhealth = 5000;
    player->armour = 0;
    BallOfDeath* ball = place<BallOfDeath>("ballofdeath", 1500, 200, {{"openoffset", "0,100,0"}, {"speed", "10"}});
    touch(ball, player);
    EXPECT_EQ(player->health, 4500);
    touch(ball, player);
    EXPECT_EQ(player->health, 4500) << "the pain interval";
    EXPECT_EQ(plays(BallOfDeath::kHitSound), 1);
    // 150 ms is longer than the tenth of a second between two hurts.
    holdUntil(8, 150, [] { return false; });
    touch(ball, player);
    EXPECT_EQ(player->health, 4000);
    GameBody* grunt = spawn<GameBody>("kamikazegrunt", 1200, 12);
    grunt->thinks = false;
    const int before = grunt->health;
    touch(ball, grunt);
    EXPECT_EQ(grunt->health, before);
    ball->takeDamage(10000, DamageType::rocket);
    EXPECT_FALSE(ball->dying);
}

TEST_F(MinesAndMachines, BallOfDeathWithoutAnOffsetStaysPut)
{
    holdPlayerAt(8);
    BallOfDeath* ball = place<BallOfDeath>("ballofdeath", 1500, 200, {{"speed", "100"}, {"timeopen", "500"}});
    // Three times the open time, so the ball has had its chances to set out. A journey of no
    // length has no direction, and dividing by that length would make the position not a number.
    holdUntil(8, 1500, [] { return false; });
    EXPECT_TRUE(std::isfinite(ball->pos.x) && std::isfinite(ball->pos.y));
    EXPECT_FLOAT_EQ(ball->pos.x, 1500);
    EXPECT_NEAR(ball->pos.y, 200, 0.01);
}

// A ball saved on its way back carries on back after the load, from where it was.
TEST_F(MinesAndMachines, BallOfDeathCarriesOnItsJourneyAfterASaveGame)
{
    holdPlayerAt(8);
    BallOfDeath* ball = place<BallOfDeath>("ballofdeath", 1500, 200,
                                           {{"openoffset", "200,0,0"}, {"speed", "100"}, {"timeopen", "300"}});
    // The name is how the ball is found again after the load.
    ball->idname = "crusher";
    ball->params = {{"openoffset", "200,0,0"}, {"speed", "100"}, {"timeopen", "300"}};
    // About 2.8 seconds: two out, 0.3 at rest, and half a second back from 1700 to 1650.
    holdUntil(8, 4000, [&] { return ball->isclosing && ball->pos.x < 1650; });
    ASSERT_TRUE(ball->isclosing);
    const float savedX = ball->pos.x;
    ASSERT_NO_FATAL_FAILURE(saveAndReload("crusher"));
    // The reload replaces the bodies, so the pointer is looked up afresh and the old position was
    // copied beforehand.
    ball = dynamic_cast<BallOfDeath*>(findByIdName("crusher"));
    ASSERT_NE(ball, nullptr);
    // Five units allow for 50 ms of travel around the save.
    EXPECT_NEAR(ball->pos.x, savedX, 5);
    EXPECT_NEAR(ball->startpoint.x, 1500, 0.01) << "the saved start point, not where it was";
    EXPECT_LT(ball->vel.x, 0) << "still on its way back";
    holdUntil(8, 2500, [&] { return !ball->isclosing; });
    EXPECT_FLOAT_EQ(ball->pos.x, 1500);
}

} // namespace
