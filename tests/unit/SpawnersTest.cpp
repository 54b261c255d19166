/*
 * These tests run spawners inside a simulated enemy world and count the bodies they release. One
 * fixture puts five differently configured spawners and one linked trigger into the level, and
 * each test looks up the spawners it needs by id, triggers them or lets game time pass, then reads
 * their counters and child lists. The other fixture uses the plain world and creates enemies that
 * release others without being triggered. Time moves only through the frame and play calls, so the
 * order of triggers, kills and waits decides what each check means.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "core/world/QuadTree.h"
#include "objects/Health.h"
#include "objects/Spawner.h"
#include "objects/enemies/ChaingunGrunt.h"
#include "objects/enemies/PlasmaGrunt.h"
#include "objects/enemies/SpawnerGrunt.h"
#include "objects/enemies/Swarmer.h"
#include "support/TestFiles.h"
#include "unit/EnemyWorldFixture.h"

namespace {

using enemytest::attribute;
using enemytest::EnemyWorldTest;
using enemytest::levelObject;

// Spawners as a level file sets them up, far from the player so that what they release
// keeps still (enemies freeze beyond 800 units) and does not fight.
class Spawners : public EnemyWorldTest {
protected:
    // The five spawners stand 200 units apart, from x 1500 to 2300, so a query or a release at one
    // stays clear of its neighbours. Every test in the fixture gets all of them, but they stay
    // idle until triggered.
    std::string arenaExtras() override
    {
        auto spawner = [](const std::string& id, float x, const std::string& attributes) {
            return levelObject("spawner", id, x, 100, 16, 16, false, attributes);
        };
        // The tripwire is the one object here that reaches a spawner through the level's own link;
        // the other tests call trigger directly. It sits near x 300, where a test can hold the
        // player.
        std::string tripwire = levelObject("trigger", "tripwire", 300, 0, 32, 64, false);
        tripwire.replace(tripwire.find("targets=\"\""), 11, "targets=\"once\"");
        // Limits left out of an entry take the spawner's defaults, which the tests for "once" and
        // "locked" rely on. The values of "wild" are deliberately out of range or not numbers, to
        // show what loading turns them into.
        return tripwire + spawner("timed", 1500, attribute("spawnedtype", "plasmagrunt") + attribute("spawnlevel", "3") +
                                          attribute("maxspawned", "5") + attribute("maxalive", "2") +
                                          attribute("spawndelay", "3000")) +
               spawner("once", 1700, attribute("spawnedtype", "chaingungrunt")) +
               spawner("locked", 1900, attribute("spawnedtype", "health") + attribute("untriggertimer", "5000")) +
               spawner("unknown", 2100, attribute("spawnedtype", "nosuchthing") + attribute("maxalive", "3")) +
               spawner("wild", 2300, attribute("spawnedtype", "swarmer") + attribute("maxalive", "99999999999") +
                                         attribute("spawndelay", "nan") + attribute("maxspawned", "-4"));
    }

    // The result is null when the body found is not a Spawner, so a wrong id shows up as a null
    // pointer here.
    Spawner* spawner(const std::string& id) { return dynamic_cast<Spawner*>(findByIdName(id)); }

    // Children of other types are left out, so comparing the size of this list with an expected
    // count checks the type of the bodies as well as their number.
    template <class Kind>
    std::vector<Kind*> childrenOf(Spawner* s)
    {
        std::vector<Kind*> out;
        for (GameBody* child : s->children) {
            if (Kind* k = dynamic_cast<Kind*>(child))
                out.push_back(k);
        }
        return out;
    }
};

TEST_F(Spawners, TimedSpawnsFollowTheLimitsAndTheKills)
{
    Spawner* s = spawner("timed");
    ASSERT_NE(s, nullptr);
    // This is longer than the 3000 ms spawn delay, so an empty list proves that the timer does not
    // run before the first trigger.
    play(5000);
    EXPECT_TRUE(s->children.empty()) << "nothing before the first trigger";

    s->trigger(nullptr);
    std::vector<PlasmaGrunt*> made = childrenOf<PlasmaGrunt>(s);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->level, 3);
    EXPECT_EQ(made[0]->health, 200) << "the spawn level's health";
    EXPECT_EQ(made[0]->pos.x, s->pos.x);
    EXPECT_EQ(made[0]->pos.y, s->pos.y);
    // At 2900 ms the 3000 ms delay is still running; the next 400 ms bring the total to 3300 and
    // the second body is due.
    play(2900);
    EXPECT_EQ(s->children.size(), 1u) << "the delay has not run out";
    play(400);
    EXPECT_EQ(s->children.size(), 2u);
    EXPECT_EQ(s->numalive, 2);
    // Two more full delays pass here, enough for two bodies if maxalive did not hold the count at
    // 2.
    play(6000);
    EXPECT_EQ(s->children.size(), 2u) << "maxalive 2";

    // Each kill frees a place; five are made in all.
    for (int kill = 0; kill < 5; ++kill) {
        // Two bodies exist before the loop, so the first three kills are replaced, bringing the
        // total to five, and the last two kills empty the list. The check keeps front() from being
        // called on an empty vector, which is undefined.
        if (s->children.empty())
            break;
        s->children.front()->takeDamage(100000, DamageType::railgun);
        // 3500 ms is longer than the spawn delay, so a freed place is filled before the next kill.
        play(3500);
    }
    EXPECT_EQ(s->numspawned, 5);
    EXPECT_GE(s->numalive, 0);
    play(10000);
    EXPECT_EQ(s->numspawned, 5) << "maxspawned 5";
    // A trigger still makes one more, past the limit.
    s->trigger(nullptr);
    EXPECT_EQ(s->numspawned, 6);
}

TEST_F(Spawners, DefaultsMakeOneBodyPerTriggerAndTheLockRefusesTriggers)
{
    Spawner* once = spawner("once");
    once->trigger(nullptr);
    play(3000);
    EXPECT_EQ(once->numspawned, 1) << "maxalive 0: the timer never spawns";
    once->trigger(nullptr);
    EXPECT_EQ(once->numspawned, 2) << "no lock: every trigger spawns";

    Spawner* locked = spawner("locked");
    locked->trigger(nullptr);
    // The refused trigger at 4000 ms must not restart the lock. The next one comes at 5500 ms,
    // past the 5000 ms counted from the first trigger but only 1500 ms after the refused one, and
    // it has to succeed.
    play(4000);
    locked->trigger(nullptr);
    EXPECT_EQ(locked->numspawned, 1) << "inside the 5000 ms lock";
    play(1500);
    locked->trigger(nullptr);
    EXPECT_EQ(locked->numspawned, 2);
    EXPECT_EQ(childrenOf<Health>(locked).size(), 2u) << "any type name can be spawned";
}

TEST_F(Spawners, ATriggerTheLevelLinksToItReleasesOne)
{
    Spawner* once = spawner("once");
    play(500);
    EXPECT_EQ(once->numspawned, 0);
    // The loop ends at the first release, so the check for exactly one body is not upset by the
    // trigger firing again. Eight frames bound the wait if nothing happens.
    for (int i = 0; i < 8 && once->numspawned == 0; ++i) {
        holdPlayerAt(316);
        frame();
    }
    EXPECT_EQ(once->numspawned, 1) << "the player walked into the trigger";
    ASSERT_EQ(once->children.size(), 1u);
    EXPECT_EQ(once->children.front()->type, "chaingungrunt");
}

// A trigger with the default timer fires five times a second while the player stands in it:
// its spawner made a body at each, without end, until the game crawled.
TEST_F(Spawners, TriggersSpawnPastTheLevelsLimitsButNotPastTheGames)
{
    Spawner* once = spawner("once");
    ASSERT_NE(once, nullptr);
    // Forty triggers more than the cap are sent in a row with no frame between them, so the limit
    // must hold inside trigger itself and not only in the timer.
    for (int i = 0; i < Spawner::kMaxAliveLimit + 40; ++i)
        once->trigger(nullptr);
    EXPECT_EQ(once->numalive, Spawner::kMaxAliveLimit);
    EXPECT_EQ(once->children.size(), static_cast<std::size_t>(Spawner::kMaxAliveLimit));
    frame();
    once->children.front()->takeDamage(100000, DamageType::railgun);
    play(100);
    ASSERT_EQ(once->numalive, Spawner::kMaxAliveLimit - 1);
    // One place is free and two triggers follow: the first fills it and the second must be
    // refused, which leaves the count at the cap.
    once->trigger(nullptr);
    once->trigger(nullptr);
    EXPECT_EQ(once->numalive, Spawner::kMaxAliveLimit) << "a kill frees a place for the next trigger";
}

TEST_F(Spawners, ANewBodyIsFiledInTheQuadTreeWhereItStands)
{
    Spawner* s = spawner("once");
    s->trigger(nullptr);
    ASSERT_EQ(s->children.size(), 1u);
    Body* made = s->children.front();
    // No frame has run since the trigger, so bounds, tree entry and corners must already be right
    // when trigger returns.
    EXPECT_FLOAT_EQ(made->bounds->centreX, s->pos.x);
    EXPECT_FLOAT_EQ(made->bounds->centreY, s->pos.y);
    std::vector<Body*> found;
    // The radius of 4 is smaller than the body's half width of 8, so a body filed elsewhere would
    // not be found.
    gameInstance.quadTree.queryRadius(s->pos, 4, found);
    EXPECT_NE(std::find(found.begin(), found.end(), made), found.end()) << "a query at the spawner finds it";
    EXPECT_NEAR(made->worldVertices[0].x, s->pos.x - 8, 0.01) << "its corners are where it is";
}

TEST_F(Spawners, UnknownTypesAndWildNumbers)
{
    Spawner* unknown = spawner("unknown");
    {
        // The capture lives only inside this block, so output is back to normal for the checks
        // that follow.
        StdoutCapture out;
        unknown->trigger(nullptr);
        unknown->trigger(nullptr);
        const std::string log = out.text();
        EXPECT_NE(log.find("spawns \"nosuchthing\", a type this game does not know; it spawns nothing"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("Defaulting to Body for: nosuchthing"), std::string::npos) << log;
    }
    EXPECT_EQ(unknown->numalive, 0) << "no plain body takes a place";
    EXPECT_TRUE(unknown->children.empty());

    Spawner* wild = spawner("wild");
    // The level text "99999999999" does not fit an int and ends at the cap, "nan" becomes a delay
    // of 0, and "-4" becomes 0.
    EXPECT_EQ(wild->maxalive, Spawner::kMaxAliveLimit);
    EXPECT_EQ(wild->spawndelay, 0.0f);
    EXPECT_EQ(wild->maxspawned, 0);
    wild->trigger(nullptr);
    play(1000);
    EXPECT_EQ(wild->numspawned, 1) << "maxspawned below 1: only triggers spawn";
    std::vector<Swarmer*> swarmers = childrenOf<Swarmer>(wild);
    ASSERT_EQ(swarmers.size(), 1u);
    EXPECT_EQ(swarmers[0]->worldVertices[1].x - swarmers[0]->worldVertices[0].x, 8.0f) << "a swarmer is 8 by 8";

    // Counters from a save edited by hand: below 0 the timer made bodies far past its limits,
    // and at the top of an int the next trigger counted round to the bottom.
    Spawner* timed = spawner("timed");
    // Both negative counters must come back as 0. The first text is the lowest int.
    TiXmlElement custom("custom");
    custom.SetAttribute("numspawned", "-2147483648");
    custom.SetAttribute("numalive", "-5");
    timed->readState(&custom);
    EXPECT_EQ(timed->numspawned, 0);
    EXPECT_EQ(timed->numalive, 0);
    // Here the counters are at the highest int, where adding one would be signed overflow. The
    // trigger must leave both as they are.
    custom.SetAttribute("numspawned", "2147483647");
    custom.SetAttribute("numalive", "2147483647");
    timed->readState(&custom);
    timed->trigger(nullptr);
    EXPECT_EQ(timed->numspawned, INT_MAX);
    EXPECT_EQ(timed->numalive, INT_MAX);
}

// No extra level objects are needed, because the tests spawn their grunts directly.
class SpawnerGrunts : public EnemyWorldTest {};

TEST_F(SpawnerGrunts, ReleasesUpToMaxaliveAndReplacesTheDead)
{
    holdPlayerAt(8);
    SpawnerGrunt* grunt = spawn<SpawnerGrunt>("spawnergrunt", 1200, 200, 1);
    grunt->setParams({{"spawntype", "chaingungrunt"}, {"maxalive", "3"}, {"spawndelay", "2000"}, {"spawnlevel", "2"}});
    EXPECT_EQ(grunt->worldVertices[1].x - grunt->worldVertices[0].x, 32.0f) << "always 32 by 32";
    // The first body comes within 100 ms, without a trigger and without waiting for the 2000 ms
    // delay.
    play(100);
    ASSERT_EQ(grunt->children.size(), 1u);
    ChaingunGrunt* first = dynamic_cast<ChaingunGrunt*>(grunt->children.front());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->level, 2);
    EXPECT_EQ(first->health, 60);
    Vector away = first->pos - grunt->pos;
    // The value compared is the length of the offset: the offspring starts 32 units from its
    // parent, not on top of it.
    EXPECT_NEAR(away.normalise(), 32.0f, 1.0f);
    EXPECT_FALSE(grunt->canCollideWith(first)) << "it and its offspring pass through each other";

    // This makes 1900 ms in all, still short of the 2000 ms delay; the 500 ms after it pass that
    // point.
    play(1800);
    EXPECT_EQ(grunt->children.size(), 1u);
    play(500);
    EXPECT_EQ(grunt->children.size(), 2u);
    play(6000);
    EXPECT_EQ(grunt->children.size(), 3u) << "maxalive 3";
    first->takeDamage(100000, DamageType::railgun);
    // The count drops within takeDamage, before another frame runs.
    EXPECT_EQ(grunt->numalive, 2);
    play(2200);
    EXPECT_EQ(grunt->numalive, 3);

    // Killing it leaves its offspring in the level, free.
    std::vector<GameBody*> offspring = grunt->children;
    // The child list was copied first, because the loop below needs the pointers after the grunt
    // is dead.
    grunt->takeDamage(100000, DamageType::railgun);
    play(50);
    for (GameBody* child : offspring) {
        EXPECT_TRUE(alive(child));
        EXPECT_EQ(child->owner, nullptr);
    }
}

TEST_F(SpawnerGrunts, AnUnknownSpawnTypeBringsNothingIn)
{
    SpawnerGrunt* grunt = spawn<SpawnerGrunt>("spawnergrunt", 1200, 200, 1);
    grunt->setParams({{"spawntype", "nosuchthing"}, {"maxalive", "3"}});
    // The count is taken after the grunt itself has been added, so any difference later would be a
    // body it released.
    const size_t before = gameInstance.bodies.size();
    StdoutCapture out;
    play(500);
    const std::string log = out.text();
    EXPECT_EQ(log.find("Defaulting to Body for: nosuchthing"), std::string::npos) << "not at every think: " << log;
    EXPECT_NE(log.find("spawns \"nosuchthing\", a type this game does not know"), std::string::npos) << log;
    EXPECT_EQ(gameInstance.bodies.size(), before);
    EXPECT_EQ(grunt->numalive, 0);

    SpawnerGrunt* idle = spawn<SpawnerGrunt>("spawnergrunt", 1400, 200, 1);
    idle->setParams({{"spawntype", "chaingungrunt"}});
    play(1000);
    EXPECT_TRUE(idle->children.empty()) << "maxalive 0 never spawns";
}

} // namespace
