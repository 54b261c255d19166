/*
 * Drives enemies in a small world against a player held in place and checks how they see, steer,
 * shoot, explode, come back from limbo and drop cash. Some tests let the world run through frame()
 * and play(), so enemies think by themselves. Others switch thinks off and call think() by hand,
 * which ties each result to a single decision. Results are read from plain state: the player's
 * health, a weapon's nextFireTime, velocity and the limbo flags. Several tests loop over a table
 * of cases in one shared world, so each round kills its enemy and lets time pass before the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gameplay/weapons/PlasmaPistolProjectile.h"
#include "gameplay/weapons/RocketProjectile.h"
#include "objects/CashPickup.h"
#include "objects/enemies/ChaingunGrunt.h"
#include "objects/enemies/KamikazeGrunt.h"
#include "objects/enemies/MeleeGrunt.h"
#include "objects/enemies/PlasmaGrunt.h"
#include "objects/enemies/Sniper.h"
#include "unit/EnemyWorldFixture.h"

namespace {

using enemytest::EnemyWorldTest;
using enemytest::attribute;
using enemytest::levelObject;

class Grunts : public EnemyWorldTest {};

// Each gun grunt in sight of the player hurts him with its real weapon; none of them fires
// at a player beyond the sight range.
TEST_F(Grunts, EachKindSeesThePlayerAcrossTheRoomAndHurtsHim)
{
    // The distance is measured from the player at x = 8, and milliseconds is the longest time the
    // grunt gets to land its first hit.
    struct Case {
        const char* type;
        int level;
        float distance;
        float milliseconds;
    };
    const Case cases[] = {{"chaingungrunt", 2, 200, 1000}, {"plasmagrunt", 2, 200, 2000}, {"rocketgrunt", 1, 200, 2000},
                          {"shotgungrunt", 1, 100, 1000},  {"meleegrunt", 1, 24, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        holdPlayerAt(8);
        // 1000 is both the starting value and the loop's stop test: the first loss of health ends
        // the wait.
        player->health = 1000;
        GameBody* grunt = spawn<GameBody>(c.type, 8 + c.distance, 12, c.level);
        ASSERT_NE(grunt, nullptr);
        // With this much health the grunt should outlast the loop, so a player left unhurt points
        // at its weapon and not at its death.
        grunt->health = 100000;
        // Time is counted in steps of 25 per frame, so 2000 ms allows at most 80 frames and the
        // melee grunt's 600 ms allows 24.
        for (float t = 0; t < c.milliseconds && player->health == 1000; t += 25) {
            holdPlayerAt(8);
            // The grunt stays where it is: the test is about what it fires, not where it walks.
            grunt->setPosition(Vector(8 + c.distance, 12, 0));
            frame();
        }
        EXPECT_LT(player->health, 1000) << "the player was never hurt";
        // The next case uses the same world, so this grunt goes and 200 ms pass before another one
        // is spawned.
        gameInstance.killBody(grunt);
        play(200);
    }
}

// A gun's nextFireTime serves as the witness: it is expected to rise above zero only when the
// grunt has fired, so no projectile has to be tracked.
TEST_F(Grunts, WhatStandsBetweenDecidesWhetherTheGruntFires)
{
    struct Case {
        const char* what;
        bool fires;
    };
    // Solidity does not decide the outcome: the non-solid plain body blocks the shot, while the
    // health pickup, also made non-solid, and the water let it through.
    const Case cases[] = {{"nothing", true},          {"a solid wall", false}, {"a non-solid plain body", false},
                          {"a health pickup", true},  {"a detail", true},      {"water", true},
                          {"another enemy", false}, {"a closed door", false}, {"an alpha door", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        holdPlayerAt(8);
        // Stays null in the case "nothing", which is why the cleanup below checks it first.
        Body* between = nullptr;
        // Copied into a std::string so that == compares the text. On two const char pointers it
        // would compare addresses.
        const std::string what = c.what;
        if (what == "a solid wall" || what == "a non-solid plain body") {
            // x = 100 lies between the player at 8 and the grunt at 200, as it does for the other
            // obstacles.
            between = block(100, 40, 16, 120, what == "a solid wall");
        } else if (what == "a health pickup") {
            between = spawn("health", 100, 12);
            // Made non-solid like the plain body above but with the opposite result expected, so
            // the two cases differ by kind of body.
            between->solid = false;
        } else if (what == "a detail") {
            between = spawn("detail", 100, 40);
        } else if (what == "water") {
            // A water volume is a neutral game body of body kind 11.
            GameBody* water = new GameBody("water");
            water->makeRectangleWhite(16, 120);
            water->bodyKind = 11;
            water->solid = false;
            // An inverse mass of zero is the usual way to mark a body that collisions cannot push,
            // so the obstacle should keep its place between the two.
            water->mass = 0;
            water->invMass = 0;
            EnemyBase::placeInWorld(water, Vector(100, 40, 0));
            between = water;
        } else if (what == "a closed door" || what == "an alpha door") {
            between = spawn(what == "a closed door" ? "door" : "alphadoor", 100, 12);
            between->mass = 0;
            between->invMass = 0;
        } else if (what == "another enemy") {
            between = spawn("kamikazegrunt", 100, 12);
            between->mass = 0;
            between->invMass = 0;
            // A kamikaze that thinks could rush the player or blow up. With thinking off it
            // remains a plain obstacle.
            between->thinks = false;
        }
        // Spawned after the obstacle, so that its very first look at the player already meets what
        // stands between them.
        ChaingunGrunt* grunt = spawn<ChaingunGrunt>("chaingungrunt", 200, 12, 2);
        // The time is short on purpose: a grunt that sees the player has slowed from 64 to 64 - 36
        // = 28 and still moves right, while a blind one has already turned to -64.
        play(50);
        EXPECT_EQ(grunt->gun().nextFireTime > 0, c.fires) << "nextFireTime " << grunt->gun().nextFireTime;
        // A grunt that sees the player closes in; one that does not patrols, first to the left.
        // It starts heading right at 64; closing in pushes it left, patrolling turns it left.
        EXPECT_NEAR(grunt->vel.x, c.fires ? 64 - 36 : -64, 0.1);
        gameInstance.killBody(grunt);
        if (between)
            gameInstance.killBody(between);
        play(50);
    }
}

// Closing in and firing are judged separately from one hand-made think: a changed vel.x shows
// steering, a nextFireTime above zero shows a shot.
TEST_F(Grunts, DistanceBandsForClosingInAndFiring)
{
    struct Case {
        const char* type;
        float distance;
        bool steers;
        bool fires;
    };
    // The two bands differ by kind. The chaingun grunt fires at 100 without closing in, does both
    // at 289 and neither at 290, so the sight limit itself is excluded. The melee grunt is the
    // reverse: at 40 it closes in without striking, at 31 it does both.
    const Case cases[] = {
        {"shotgungrunt", 50, false, true}, // below its band: patrols while firing
        {"shotgungrunt", 100, true, true},
        {"chaingungrunt", 100, false, true},
        {"chaingungrunt", 289, true, true},
        {"chaingungrunt", 290, false, false}, // exactly at the sight range
        {"meleegrunt", 40, true, false},
        {"meleegrunt", 31, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " at " + std::to_string(c.distance));
        holdPlayerAt(8);
        GunGrunt* grunt = spawn<GunGrunt>(c.type, 8 + c.distance, 12, 1);
        // Keeps the world's own frames from adding thinks to the single one called below.
        grunt->thinks = false;
        grunt->nextFlip = 1e9f; // no patrol turn, so steering is the only change
        // Starting from rest makes the test below simple: whatever vel.x is after the think was
        // put there by steering.
        grunt->vel.setXYZ(0, 0, 0);
        grunt->think(0.1f);
        EXPECT_EQ(grunt->vel.x != 0, c.steers) << "velocity " << grunt->vel.toString();
        EXPECT_EQ(grunt->weapon->nextFireTime > 0, c.fires);
        gameInstance.killBody(grunt);
        play(25);
    }
}

// Calls think() ten times as often as a strike is allowed, so the limit has to come from the
// grunt's own timing and not from how often it is asked.
TEST_F(Grunts, AMeleeGruntStrikesAtMostOncePerSecond)
{
    holdPlayerAt(8);
    MeleeGrunt* grunt = spawn<MeleeGrunt>("meleegrunt", 28, 12, 1);
    grunt->thinks = false;
    int strikes = 0;
    int last = player->health;
    for (int i = 0; i < 25; ++i) {
        // The clock has to move before the think, because the wait between strikes runs on game
        // time.
        frame(100);
        holdPlayerAt(8);
        // Both are put back after the frame, keeping them 28 - 8 = 20 units apart, well within the
        // 31 units at which the band test expects a strike.
        grunt->setPosition(Vector(28, 12, 0));
        grunt->think(0.1f);
        // Counts drops in health, whatever their size. The last check then pins the size: three
        // strikes of 5 leave 985.
        if (player->health < last)
            ++strikes;
        last = player->health;
    }
    // 2.5 s of thinks every 100 ms: a strike at once, then after each full second.
    EXPECT_EQ(strikes, 3);
    EXPECT_EQ(player->health, 1000 - 3 * 5);
}

// Freezing stops movement but not thought: the far grunt's velocity still changes while its
// position does not.
TEST_F(Grunts, FrozenBeyond800UnitsButStillThinking)
{
    holdPlayerAt(8);
    // With the player at 8 this one is 900 units away and the next one 700, one on each side of
    // the limit. Moving the player to 300 later leaves 608 units to the far grunt.
    ChaingunGrunt* far = spawn<ChaingunGrunt>("chaingungrunt", 908, 12, 2);
    ChaingunGrunt* near = spawn<ChaingunGrunt>("chaingungrunt", 708, 12, 2);
    play(1000);
    EXPECT_FLOAT_EQ(far->pos.x, 908) << "hangs still";
    EXPECT_NE(far->vel.x, 0) << "its patrol still turns";
    EXPECT_LT(near->pos.x, 708) << "walks off to the left";
    // Once the player comes near, it moves.
    holdPlayerAt(300);
    play(500);
    EXPECT_NE(far->pos.x, 908);
}

TEST_F(Grunts, AnEnemyInLimboDoesNothingAndComesBack)
{
    holdPlayerAt(8);
    ChaingunGrunt* grunt = spawn<ChaingunGrunt>("chaingungrunt", 150, 12, 2);
    // With two lives the deadly hit costs one and leads to limbo. The test needs this, since it
    // goes on using the same grunt.
    grunt->numlives = 2;
    grunt->initialhealth = 60;
    grunt->takeDamage(1000, DamageType::railgun);
    ASSERT_TRUE(grunt->inlimbo);
    // Taken after the hit, so that a change during limbo shows up as a shot fired from there.
    const float shotBefore = grunt->gun().nextFireTime;
    play(2000);
    EXPECT_FLOAT_EQ(grunt->gun().nextFireTime, shotBefore) << "no shots from limbo";
    EXPECT_FALSE(grunt->visible);
    // The grunt is still in limbo after 2000 ms and must be back after 3500 ms in total, which
    // brackets the length of the stay without fixing it.
    play(1500);
    EXPECT_FALSE(grunt->inlimbo);
    // The health it returns with is the initialhealth set above.
    EXPECT_EQ(grunt->health, 60);
    holdPlayerAt(8);
    play(300);
    EXPECT_GT(grunt->gun().nextFireTime, shotBefore) << "fires again once back";
}

// Grunts of several lives placed by the level, far from the player so that only the hits
// below touch them.
class GruntsOfSeveralLives : public EnemyWorldTest {
protected:
    // Returns level objects as text, so these grunts come into the world by way of the level and
    // not through spawn(). That is the route by which level, lives and health attributes reach
    // them.
    std::string arenaExtras() override
    {
        std::string out;
        // Read together with the expected values in the test: for "five" the level's own 120 wins
        // over the 500 given here, while "unknown" has a level without a health of its own and
        // keeps its 70.
        const struct {
            const char* idname;
            const char* level;
            const char* health;
        } grunts[] = {{"one", "1", ""}, {"three", "3", ""}, {"five", "5", "500"}, {"unknown", "9", "70"}};
        float x = 1400;
        for (const auto& g : grunts) {
            std::string attributes = attribute("level", g.level) + attribute("lives", "3");
            // An entry without a health text gets no health attribute at all, which leaves the
            // value to the grunt's level.
            if (*g.health)
                attributes += attribute("health", g.health);
            out += levelObject("meleegrunt", g.idname, x, 0, 16, 16, false, attributes, 1);
            // Puts the four at x = 1400, 1600, 1800 and 2000, well apart from each other.
            x += 200;
        }
        return out;
    }
};

// Each lost life came back with 100 health, what every body is made with, whatever the level
// gave: a first-level grunt with 50 came back twice as strong, a fifth-level one with 120 weaker.
TEST_F(GruntsOfSeveralLives, EachLifeComesBackWithTheHealthTheLevelGave)
{
    const struct {
        const char* idname;
        int health;
    } cases[] = {{"one", 50}, {"three", 80}, {"five", 120}, {"unknown", 70}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idname);
        // The cast gives null both for a missing body and for one that is not an enemy, so the
        // assertion after it covers both.
        auto* grunt = dynamic_cast<EnemyBase*>(findByIdName(c.idname));
        ASSERT_NE(grunt, nullptr);
        EXPECT_EQ(grunt->health, c.health) << "at the start";
        // Far more than the highest health in the table, so each grunt loses the first of its
        // three lives here.
        grunt->takeDamage(100000, DamageType::railgun);
        ASSERT_TRUE(grunt->inlimbo);
    }
    // Saved and loaded in limbo, they come back with it all the same; until then they are
    // neither seen nor in the way.
    ASSERT_NO_FATAL_FAILURE(saveAndReload("limbo"));
    for (const auto& c : cases) {
        // Looked up by name again, because pointers taken before the reload must not be used after
        // it.
        auto* grunt = dynamic_cast<EnemyBase*>(findByIdName(c.idname));
        ASSERT_NE(grunt, nullptr);
        EXPECT_TRUE(grunt->inlimbo) << c.idname;
        EXPECT_FALSE(grunt->solid) << c.idname << " stands in the way, unseen, after the load";
        EXPECT_FALSE(grunt->visible) << c.idname;
    }
    // 3500 ms is the same total after which the limbo test above expects its grunt back.
    play(3500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idname);
        auto* grunt = dynamic_cast<EnemyBase*>(findByIdName(c.idname));
        ASSERT_NE(grunt, nullptr);
        EXPECT_FALSE(grunt->inlimbo);
        EXPECT_EQ(grunt->health, c.health) << "after the first lost life";
        // Takes the second of three lives. One is left, so the grunts must return once more and
        // can be checked a last time.
        grunt->takeDamage(100000, DamageType::railgun);
    }
    play(3500);
    for (const auto& c : cases) {
        auto* grunt = dynamic_cast<EnemyBase*>(findByIdName(c.idname));
        ASSERT_NE(grunt, nullptr);
        EXPECT_EQ(grunt->health, c.health) << c.idname << " after the second lost life";
    }
}

// Chance is 0 or 100 and min equals max in each row, so the number of pickups is fixed although
// the drop is a roll.
TEST_F(Grunts, CashIsThrownAtEachDeathByChance)
{
    struct Case {
        const char* type;
        int chance, min, max;
        int lives;
        int expected;
    };
    const Case cases[] = {{"chaingungrunt", 100, 2, 2, 1, 2}, {"chaingungrunt", 0, 1, 1, 1, 0},
                          {"chaingungrunt", 100, 1, 1, 2, 1}, // the death into limbo rolls too
                          {"bacteria", 100, 3, 3, 1, 0},      // germs never drop cash
                          {"chaingungrunt", 100, 0, 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " chance " + std::to_string(c.chance));
        // Pickups from earlier rows may still lie in the world, so the growth in number is
        // compared and not the total.
        const size_t before = all<CashPickup>().size();
        EnemyBase* enemy = spawn<EnemyBase>(c.type, 600, 100, 1);
        enemy->dropChance = c.chance;
        enemy->dropMin = c.min;
        enemy->dropMax = c.max;
        enemy->numlives = c.lives;
        // The count is taken right after this call with no frame between, so the cash has to be
        // thrown within takeDamage itself.
        enemy->takeDamage(100000, DamageType::railgun);
        EXPECT_EQ(all<CashPickup>().size() - before, static_cast<size_t>(c.expected));
        // In the row with two lives the enemy is merely in limbo at this point and would otherwise
        // come back during a later row.
        gameInstance.killBody(enemy);
        play(25);
    }
}

class Kamikaze : public EnemyWorldTest {
protected:
    // The grunt is handed over with thinking off, so the caller decides when each think happens.
    // The distance counts from the player at x = 8.
    KamikazeGrunt* placeAt(float distance, int level = 1)
    {
        holdPlayerAt(8);
        KamikazeGrunt* grunt = spawn<KamikazeGrunt>("kamikazegrunt", 8 + distance, 12, level);
        grunt->thinks = false;
        return grunt;
    }

    // Time passes first, then the player is put back, then the grunt thinks once. The order
    // matters because fuse and hesitation are measured in game time.
    void thinkAfter(KamikazeGrunt* grunt, float ms)
    {
        frame(ms);
        holdPlayerAt(8);
        grunt->think(0.1f);
    }
};

// At 40 units a level 1 grunt explodes in its first think. At 50 that think lights the fuse and
// the next one sets it off, with the same 50 damage.
TEST_F(Kamikaze, ExplodesAtOnceCloseByAndAfterOneThinkInsideItsBlast)
{
    KamikazeGrunt* close = placeAt(40);
    close->think(0.1f);
    EXPECT_TRUE(close->exploded);
    EXPECT_TRUE(close->cancleanup);
    EXPECT_EQ(player->health, 1000 - 50);
    // The exploded grunt is marked for cleanup, and these frames give the world time to remove it
    // before the second one appears.
    play(50);

    player->health = 1000;
    KamikazeGrunt* fused = placeAt(50);
    fused->think(0.1f);
    EXPECT_FALSE(fused->exploded) << "the first think lights the fuse";
    // fuseEnd is a moment in game time, not a duration, so a burning fuse has its end ahead of the
    // present.
    EXPECT_GT(fused->fuseEnd, gameTime());
    thinkAfter(fused, 100);
    EXPECT_TRUE(fused->exploded);
    EXPECT_EQ(player->health, 1000 - 50);
}

TEST_F(Kamikaze, ALitFuseGoesOffAtAnyDistanceInSightAndALevelTwoReachesFarther)
{
    KamikazeGrunt* grunt = placeAt(55);
    grunt->think(0.1f);
    ASSERT_FALSE(grunt->exploded);
    // The wall at x = 40 stands between the player at 8 and the grunt at 63. Losing sight clears
    // the target and holds back the explosion, but does not put out the fuse.
    Body* wall = block(40, 40, 8, 160, true);
    thinkAfter(grunt, 100);
    EXPECT_FALSE(grunt->exploded) << "hidden: it patrols";
    EXPECT_EQ(grunt->target, nullptr);
    gameInstance.killBody(wall);
    play(25);
    grunt->setPosition(Vector(8 + 250, 12, 0));
    // About 225 ms have passed since the fuse was lit: 100 behind the wall, 25 after its removal
    // and 100 here.
    thinkAfter(grunt, 100);
    EXPECT_TRUE(grunt->exploded) << "seen again within the fuse";
    EXPECT_EQ(player->health, 1000) << "250 units is out of its blast";
    play(50);

    // A level 2 grunt explodes in its first think at 66 units, where a level 1 grunt at 50 had to
    // light its fuse first. It also does 70 damage instead of 50.
    KamikazeGrunt* big = placeAt(66, 2);
    big->think(0.1f);
    EXPECT_TRUE(big->exploded);
    EXPECT_EQ(player->health, 1000 - 70);
}

TEST_F(Kamikaze, ShotDeadFarAwayItStillExplodesOnceAndHurtsItsNeighbours)
{
    holdPlayerAt(8);
    KamikazeGrunt* grunt = spawn<KamikazeGrunt>("kamikazegrunt", 600, 12, 1);
    // 40 units from the kamikaze and so inside its blast, while the other one at 100 units is
    // outside and keeps its 60 health.
    GameBody* neighbour = spawn<GameBody>("chaingungrunt", 640, 12, 2);
    GameBody* farOff = spawn<GameBody>("chaingungrunt", 700, 12, 2);
    grunt->numlives = 2;
    grunt->takeDamage(500, DamageType::railgun);
    EXPECT_TRUE(grunt->exploded);
    EXPECT_EQ(neighbour->health, 60 - 50);
    EXPECT_EQ(farOff->health, 60);
    EXPECT_TRUE(grunt->inlimbo);
    play(3500);
    ASSERT_FALSE(grunt->inlimbo);
    // This takes the second life. The neighbour staying at 10 shows that the blast comes once per
    // grunt and not once per life.
    grunt->takeDamage(500, DamageType::railgun);
    EXPECT_EQ(neighbour->health, 10) << "no second explosion after limbo";
    EXPECT_EQ(player->health, 1000);
}

TEST_F(Kamikaze, HesitatesBeforeItRushesAndShoutsAtEachNewSighting)
{
    KamikazeGrunt* grunt = placeAt(200);
    // Without a patrol turn and with no starting speed, the drift during the hesitation reads as
    // exactly 0.
    grunt->nextFlip = 1e9f;
    grunt->vel.setXYZ(0, 0, 0);
    grunt->think(0.1f);
    EXPECT_EQ(grunt->target, player);
    EXPECT_FLOAT_EQ(grunt->vel.x, 0) << "drifts for the first 500 ms";
    thinkAfter(grunt, 600);
    EXPECT_LT(grunt->vel.x, 0) << "then rushes";
    const float since = grunt->targetSince;
    // Another think with the same target must leave targetSince alone. If it restarted each time,
    // thinks 100 ms apart would never get past the 500 ms of hesitation.
    thinkAfter(grunt, 100);
    EXPECT_FLOAT_EQ(grunt->targetSince, since);
}

class SniperShots : public EnemyWorldTest {};

TEST_F(SniperShots, ShootsOnlyInsideItsRangeAndMissesSome)
{
    holdPlayerAt(8);
    // The range excludes its own limit: 191 units gets a shot, 192 does not.
    Sniper* sniper = spawn<Sniper>("sniper", 8 + 191, 12, 1);
    sniper->thinks = false;
    sniper->think(0.1f);
    EXPECT_GT(sniper->weapon.nextFireTime, 0) << "191 units: in range";
    sniper->setPosition(Vector(8 + 192, 12, 0));
    // Cleared so that a value above zero after the next think could only come from a new shot.
    sniper->weapon.nextFireTime = 0;
    sniper->think(0.1f);
    EXPECT_FLOAT_EQ(sniper->weapon.nextFireTime, 0) << "192 units: out of range";

    // Standing still at 150 units, the player is hit by some shots and missed by others.
    std::srand(7);
    sniper->setPosition(Vector(8 + 150, 12, 0));
    int hits = 0;
    const int shots = 60;
    for (int i = 0; i < shots; ++i) {
        player->health = 100000;
        // No time passes in this loop, so without this reset the wait after the first shot would
        // block the others.
        sniper->weapon.nextFireTime = 0;
        sniper->think(0.1f);
        // The damage is visible straight after the think, without a frame in between, so the shot
        // has to land at once.
        if (player->health < 100000)
            ++hits;
    }
    EXPECT_GT(hits, 0);
    EXPECT_LT(hits, shots);
}

TEST_F(SniperShots, KeepsPatrollingWhileItShoots)
{
    holdPlayerAt(8);
    Sniper* sniper = spawn<Sniper>("sniper", 158, 12, 1);
    play(150);
    // The full patrol speed of 64 to the left shows that sighting the player does not steer the
    // sniper.
    EXPECT_FLOAT_EQ(sniper->vel.x, -64);
    const float firstShot = sniper->weapon.nextFireTime;
    EXPECT_GT(firstShot, 0);
    // At the 25 ms per frame that the first test counts with, 90 frames make 2250 ms: past one
    // patrol turn at 2000 ms and short of a second.
    for (int i = 0; i < 90; ++i) {
        holdPlayerAt(8);
        sniper->setPosition(Vector(158, 12, 0));
        frame();
    }
    EXPECT_FLOAT_EQ(sniper->vel.x, 64) << "turned after 2000 ms, player in sight or not";
}

} // namespace
