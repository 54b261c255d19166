/*
 * Plays the level's hazards (liquids, electric grids, switched pain and particle bodies, exploding
 * barrels, a moving ball and attractors) and checks their damage, timing, sounds and effects. Each
 * fixture lists its objects, which the base class turns into a level; tests find them by idname
 * and then either step the world with frame() and play() or call think(), onTouch(), trigger() and
 * takeDamage() directly. A default step lasts 25 ms and thinks come at intervals, commonly 200 ms,
 * so many time limits allow one interval plus one step, 225 ms. Sounds are counted by key for the
 * whole level, and particle systems sit in a global manager, so tests keep the player out of
 * reach, compare counts before and after, or clear them first.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <memory>
#include <typeinfo>
#include <string>
#include <vector>

#include "core/world/TouchInfo.h"
#include "gameplay/Player.h"
#include "gameplay/SwarmMember.h"
#include "objects/Attractor.h"
#include "objects/GameBodyFactory.h"
#include "objects/RaceBlock.h"
#include "objects/RaceCheckpoint.h"
#include "objects/RaceEnd.h"
#include "objects/RaceEndBlock.h"
#include "objects/RaceReset.h"
#include "objects/RaceStart.h"
#include "objects/ElectroGrid.h"
#include "objects/enemies/BallOfDeath.h"
#include "objects/ExplodingBarrel.h"
#include "objects/Lava.h"
#include "objects/PainBody.h"
#include "objects/ParticleSystemBody.h"
#include "objects/Trigger.h"
#include "objects/Water.h"
#include "support/DamageRecordingBody.h"
#include "support/NullRenderer.h"
#include "HazardLevelTest.h"

namespace {

// ---- every type name makes its own kind ----

TEST(HazardKinds, EachTypeNameMakesItsKindWithItsDefaults)
{
    // The type is held by reference because std::type_info cannot be copied. Comparing typeid
    // checks the exact class, so an object of a derived or base class would not pass.
    struct Case {
        const char* name;
        const std::type_info& kind;
        int bodyKind;
        bool thinks;
        float interval;
        bool shotsPass;
    } cases[] = {
        {"water", typeid(Water), 11, false, 200, true},
        {"lava", typeid(Lava), 12, false, 200, true},
        {"electrogrid", typeid(ElectroGrid), 0, true, 200, true},
        {"painbody", typeid(PainBody), 0, true, 200, true},
        {"particlesystembody", typeid(ParticleSystemBody), 0, true, 200, true},
        {"explodingbarrel", typeid(ExplodingBarrel), 0, true, 200, false},
        {"attractor", typeid(Attractor), 0, true, 100, true},
        {"racestart", typeid(RaceStart), 0, true, 200, true},
        {"racecheckpoint", typeid(RaceCheckpoint), 0, true, 200, true},
        {"raceend", typeid(RaceEnd), 0, true, 200, true},
        {"racereset", typeid(RaceReset), 0, true, 200, true},
        {"raceendblock", typeid(RaceEndBlock), 0, true, 200, true},
        {"raceblock", typeid(RaceBlock), 0, false, 200, false},
    };
    // The prototypes have to be registered before create() can be asked for a name; the capture
    // keeps whatever that prints out of the test's output.
    GameBodyFactory factory;
    {
        StdoutCapture quiet;
        factory.registerPrototypes();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Body> made(factory.create(c.name));
        ASSERT_EQ(typeid(*made), c.kind);
        GameBody* body = dynamic_cast<GameBody*>(made.get());
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->type, c.name);
        EXPECT_EQ(body->bodyKind, c.bodyKind);
        EXPECT_EQ(body->thinks, c.thinks);
        EXPECT_FLOAT_EQ(body->thinkInterval, c.interval);
        EXPECT_EQ(body->hitFlags.has(kHitFlagShotsPass), c.shotsPass);
        // A copy made from the object itself must be of the same class again, not of one of its
        // bases.
        std::unique_ptr<Body> again(body->newInstance());
        EXPECT_EQ(typeid(*again), c.kind);
    }
}

// ---- liquids ----

class LiquidsTest : public HazardLevelTest {
protected:
    // The pool covers x 200 to 400 and the lava 600 to 800, both from y 0 to 100. The second pool
    // lies above the first and serves to compare two bodies of one kind.
    std::vector<FixtureObject> objects() const override
    {
        return {fixtureObject("water", "pool", 200, 0, 200, 100), fixtureObject("lava", "pit", 600, 0, 200, 100),
                fixtureObject("water", "pool2", 200, 200, 64, 64)};
    }
};

TEST_F(LiquidsTest, KindsFromTheLevelFile)
{
    Water* pool = find<Water>("pool");
    Lava* pit = find<Lava>("pit");
    ASSERT_TRUE(pool && pit);
    EXPECT_EQ(pool->bodyKind, 11);
    EXPECT_EQ(pit->bodyKind, 12);
    // The casts give both pointers one type, which the braced list needs for the loop.
    for (GameBody* liquid : {static_cast<GameBody*>(pool), static_cast<GameBody*>(pit)}) {
        EXPECT_TRUE(liquid->hitFlags.has(kHitFlagShotsPass));
        EXPECT_TRUE(liquid->bHasGlow);
        EXPECT_FALSE(liquid->showdamage);
        EXPECT_FALSE(liquid->clampTexture);
        EXPECT_TRUE(liquid->hasTextureTransform());
    }
}

TEST_F(LiquidsTest, WaterSlowsABodyAndSplashesOnlyOnTheWayIn)
{
    // Keeps the player away from both liquids, so that the splashes counted below come from the
    // box.
    standPlayerAt(-300, 20);
    Body* box = spawnBox(150, 50);
    // Sets the speed anew before each step and returns the distance covered, so neither slowing
    // nor earlier movement carries over from one measurement to the next.
    const auto stepWith = [&](float vx) {
        box->vel = Vector(vx, 0, 0);
        const float before = box->pos.x;
        frame();
        return box->pos.x - before;
    };
    // The position, the world vertices and the bounds belong together: after a jump the latter two
    // would still describe the old place until they are recalculated.
    const auto moveTo = [&](float x) {
        box->setPosition(Vector(x, 50, 0));
        Body::updateWorldVertices(box);
        box->calculateBounds();
    };
    EXPECT_NEAR(stepWith(40), 1.0f, 1e-3f) << "dry: 40 units/s for 25 ms";
    moveTo(300);
    // The step in which the box arrives makes the splash; its speed is measured in the step after.
    // There 40 units/s for 25 ms gives 1.0 dry and 0.8 wet.
    frame();
    EXPECT_EQ(sound.count(11), 1);
    EXPECT_EQ(liveSystems("watersplash"), 1);
    EXPECT_NEAR(stepWith(40), 0.8f, 1e-3f) << "wet: 0.8 of the speed";
    // Zero speed keeps the box inside the pool for all ten steps, so a further splash could not
    // come from leaving and returning.
    for (int i = 0; i < 10; ++i)
        stepWith(0);
    EXPECT_EQ(sound.count(11), 1) << "staying in makes no more splashes";
    EXPECT_EQ(sound.plays[0].loops, 0);

    // Out for a step, then back in: a second splash.
    moveTo(100);
    frame();
    frame();
    moveTo(300);
    frame();
    EXPECT_EQ(sound.count(11), 2);
}

TEST_F(LiquidsTest, LavaBurnsTenPointsAtMostEvery200ms)
{
    struct Case {
        const char* name;
        int armour;
        bool god;
        int healthLostPerBurn;
        int armourLostPerBurn;
    } cases[] = {
        {"bare", 0, false, 10, 0},
        {"armoured", 150, false, 0, 10},
        {"god mode", 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Waiting 300 ms outside the lava lets the 200 ms pain limit of the case before run out,
        // so each case starts ready to burn.
        standPlayerAt(-300, 20);
        play(300);
        player->health = 100;
        player->armour = c.armour;
        player->godMode = c.god;
        standPlayerAt(700, 50);
        std::vector<float> burns;
        // A burn is recognised by the change of nextpaintime, not by lost health, because the
        // armoured and god mode cases lose no health.
        float lastPain = player->nextpaintime;
        const float start = gameTime();
        while (gameTime() < start + 1000) {
            frame();
            // Puts the player back into the middle of the lava with zero velocity after each step,
            // so that no movement ends the contact.
            standPlayerAt(700, 50);
            if (player->nextpaintime != lastPain) {
                burns.push_back(gameTime());
                lastPain = player->nextpaintime;
                EXPECT_FLOAT_EQ(player->nextpaintime, gameTime() + 200.0f);
            }
        }
        // Every burn waits for the one before by more than 200 ms, and no longer than a step more.
        ASSERT_GE(burns.size(), 4u);
        // With 25 ms steps a gap above 200 and at most 225 means one burn every ninth step. If the
        // first comes at 25 ms, the others follow at 250, 475, 700 and 925, so five fit into the
        // second.
        for (size_t i = 1; i < burns.size(); ++i) {
            EXPECT_GT(burns[i] - burns[i - 1], 200.0f);
            EXPECT_LE(burns[i] - burns[i - 1], 225.0f + 0.01f);
        }
        const int n = static_cast<int>(burns.size());
        // The loss is computed from the burns seen, not from a fixed number. Five burns leave the
        // bare player 50 health, and the armoured one 100 health and 100 of his 150 armour.
        EXPECT_EQ(player->health, 100 - n * c.healthLostPerBurn);
        EXPECT_EQ(player->armour, std::max(0, c.armour - n * c.armourLostPerBurn));
    }
    player->godMode = false;
}

TEST_F(LiquidsTest, ARemovedLiquidLeavesNoBodySlowedOrBurning)
{
    Body* box = spawnBox(300, 50);
    standPlayerAt(700, 50);
    frame();
    EXPECT_TRUE(box->inliquidlastframe);
    // Taken after the first burn; with the lava gone the value must still be the same at the end
    // of the test.
    const int health = player->health;
    EXPECT_LT(health, 100) << "the lava burnt the player";

    gameInstance.killBody(findByIdName("pool"));
    gameInstance.killBody(findByIdName("pit"));
    // The lookups come after a step, as elsewhere here: a killed body is looked for once the world
    // has moved on. The box's speed is then measured in a second step, when no touch from the pool
    // can still count.
    frame();
    EXPECT_EQ(findByIdName("pool"), nullptr);
    box->vel = Vector(40, 0, 0);
    const float before = box->pos.x;
    frame();
    EXPECT_NEAR(box->pos.x - before, 1.0f, 1e-3f) << "full speed once the water is gone";
    EXPECT_FALSE(box->inliquid);
    EXPECT_FALSE(box->inliquidlastframe);
    // Twenty steps are 500 ms, more than two burn intervals, so a burn that outlived the lava
    // would show.
    for (int i = 0; i < 20; ++i) {
        frame();
        standPlayerAt(700, 50);
    }
    EXPECT_EQ(player->health, health);
}

TEST_F(LiquidsTest, EveryPoolOfAKindDriftsInStepOncePerTick)
{
    Water* pool = find<Water>("pool");
    Water* pool2 = find<Water>("pool2");
    ASSERT_TRUE(pool && pool2);
    // The entries start as no change: zeros, and a scale of 1 in the last two. The call writes
    // through the six pointers.
    float t1[6] = {0, 0, 0, 0, 1, 1}, t2[6] = {0, 0, 0, 0, 1, 1};
    frame();
    pool->getTextureTransform(&t1[0], &t1[1], &t1[2], &t1[3], &t1[4], &t1[5]);
    pool2->getTextureTransform(&t2[0], &t2[1], &t2[2], &t2[3], &t2[4], &t2[5]);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(t1[i], t2[i]) << i;
    EXPECT_FLOAT_EQ(t1[4], 1.0f) << "water does not swell";

    // A new liquid restarts the drift from the current game time; this tick's drawing has moved
    // the shared clock mark already, so the tick is added once.
    frame(30.0f);
    Water restart;
    (void)restart;
    const BasicTimer& clock = GameplaySingleton::instance()->clock;
    const float tick = (clock.now - clock.last) / 1000.0f;
    pool->getTextureTransform(&t1[0], &t1[1], &t1[2], &t1[3], &t1[4], &t1[5]);
    // The angle restarts at the number of the game time and gains one tick in seconds, 0.03 for a
    // 30 ms tick. The tolerance is far smaller than that, so a tick left out or added twice would
    // fail.
    EXPECT_NEAR(Water::animation.angle, gameTime() + tick, 1e-3f);
    // Both pools read one static animation, so the second pool's call in the same tick must find
    // it already moved and leave it alone.
    const float angle = Water::animation.angle;
    pool2->getTextureTransform(&t2[0], &t2[1], &t2[2], &t2[3], &t2[4], &t2[5]);
    EXPECT_FLOAT_EQ(Water::animation.angle, angle) << "the same tick moves it once";

    Lava* pit = find<Lava>("pit");
    float tl[6] = {0, 0, 0, 0, 1, 1};
    pit->getTextureTransform(&tl[0], &tl[1], &tl[2], &tl[3], &tl[4], &tl[5]);
    // The angle is kept in degrees; the factor is pi / 180.
    const float r = Lava::animation.angle * 0.0174532924f;
    const float s = std::sin(r);
    // The swelling is uneven: the positive half of the sine counts by 0.5 and the negative half by
    // 0.15, so the scale runs between 0.85 and 1.5, the same in both directions.
    EXPECT_FLOAT_EQ(tl[4], 1 + (s >= 0 ? 0.5f * s : 0.15f * s));
    EXPECT_FLOAT_EQ(tl[4], tl[5]);
    EXPECT_FLOAT_EQ(tl[0], std::cos(8 * r));
}

// ---- electric grid ----

class ElectroGridTest : public HazardLevelTest {
protected:
    std::vector<FixtureObject> objects() const override
    {
        // Two seconds on and one second off with 20 points of pain, used by "grid" and, with
        // "fatal" added to a copy, by the second one. The other five cover a zero or negative
        // phase length and a grid without attributes, and stand apart from these two.
        const std::map<std::string, std::string> cycle = {
            {"on", "true"}, {"timeon", "2000"}, {"timeoff", "1000"}, {"pain", "20"}};
        std::map<std::string, std::string> fatal = cycle;
        fatal["fatal"] = "true";
        return {fixtureObject("electrogrid", "grid", 300, 0, 16, 100, cycle),
                fixtureObject("electrogrid", "fatal", 2000, 0, 16, 100, fatal),
                fixtureObject("electrogrid", "stayson", 600, 300, 16, 16, {{"on", "true"}, {"timeoff", "0"}}),
                fixtureObject("electrogrid", "offforgood", 700, 300, 16, 16,
                              {{"on", "true"}, {"timeon", "0"}, {"timeoff", "500"}}),
                fixtureObject("electrogrid", "bare", 800, 300, 16, 16),
                fixtureObject("electrogrid", "jittery", 900, 300, 16, 16,
                              {{"on", "true"}, {"timeon", "-500"}, {"timeoff", "-1"}}),
                fixtureObject("electrogrid", "shortoff", 1000, 300, 16, 16,
                              {{"on", "true"}, {"timeon", "-500"}, {"timeoff", "500"}})};
    }

    // Game times at which the grid switched, over `ms` of play.
    std::vector<std::pair<float, bool>> watch(ElectroGrid* grid, float ms)
    {
        // Each entry is the end of the step in which the change was seen and the new state, so
        // times are exact to one step. A grid must also be visible exactly while it is on, which
        // is checked at each switch.
        std::vector<std::pair<float, bool>> switches;
        bool was = grid->on;
        const float until = gameTime() + ms;
        while (gameTime() < until) {
            frame();
            if (grid->on != was) {
                was = grid->on;
                switches.push_back({gameTime(), was});
                EXPECT_EQ(grid->visible, was);
            }
        }
        return switches;
    }
};

TEST_F(ElectroGridTest, CyclesOffAndOnWithItsSoundsNearThePlayer)
{
    ElectroGrid* grid = find<ElectroGrid>("grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->on) << "the level's state until the first think";
    standPlayerAt(100, 20);
    const float start = gameTime();
    const auto switches = watch(grid, 6500);
    ASSERT_GE(switches.size(), 4u);
    EXPECT_FALSE(switches[0].second) << "the first think switches it off";
    // The first think may be a whole interval of 200 ms away, plus the step that carries it out.
    EXPECT_LE(switches[0].first - start, 225.0f);
    for (size_t i = 1; i < switches.size(); ++i) {
        const float length = switches[i].first - switches[i - 1].first;
        // The entry holds the state just entered, so the stretch that ended is the other one: a
        // switch to on closes the 1000 ms off phase, a switch to off the 2000 ms on phase.
        const float phase = switches[i].second ? 1000.0f : 2000.0f;
        EXPECT_GT(length, phase) << i;
        EXPECT_LE(length, phase + 225.0f) << i;
    }
    // 200 units away: every switch is heard.
    EXPECT_EQ(sound.count(38) + sound.count(39), static_cast<int>(switches.size()));
    for (RGBAColour& c : grid->vertexColours) {
        EXPECT_FLOAT_EQ(c.g, 222.0f);
        EXPECT_FLOAT_EQ(c.b, 0.0f);
    }

    // Far away, the switches are silent.
    standPlayerAt(1000, 20);
    // Forgets the sounds of the near part, so that the zero below speaks for the second watch
    // alone.
    sound.plays.clear();
    const auto far = watch(grid, 3500);
    EXPECT_FALSE(far.empty());
    EXPECT_EQ(sound.count(38) + sound.count(39), 0);
}

TEST_F(ElectroGridTest, HurtsThePlayerAndDronesWhileOnButNotOthers)
{
    ElectroGrid* grid = find<ElectroGrid>("grid");
    ElectroGrid* fatal = find<ElectroGrid>("fatal");
    ASSERT_TRUE(grid && fatal);
    play(100);
    grid->on = true;
    fatal->on = true;
    // The time of the next switch is moved far ahead, so both grids stay on however long the cases
    // take.
    grid->inverttime = fatal->inverttime = 1e9f;

    // The enemy and the drone are not spawned in the world; onTouch() is called by hand with a
    // TouchInfo that names both sides.
    DamageRecordingBody enemy;
    enemy.takedamage = true;
    enemy.sideFlags.set(kSideEnemy);
    SwarmMember drone;
    drone.takedamage = true;
    drone.health = 100000;
    // More health than the 10000 points a fatal grid takes, so no victim dies and each loss can be
    // read off as a difference.
    player->health = 100000;
    struct Case {
        GameBody* victim;
        ElectroGrid* by;
        int loss;
    } cases[] = {{player, grid, 20}, {&drone, grid, 20}, {&enemy, grid, 0}, {player, fatal, 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.victim->type + " by " + c.by->idname);
        // The limit of one hit per 100 ms belongs to the victim. The player appears twice in the
        // table, and without this reset the fatal grid's hit would be held back by the one from
        // the ordinary grid.
        c.victim->nextpaintime = 0;
        const int before = c.victim->health;
        TouchInfo info;
        info.self = c.by;
        info.other = c.victim;
        c.by->onTouch(&info);
        EXPECT_EQ(before - c.victim->health, c.loss);
        // At most once per 100 ms.
        c.by->onTouch(&info);
        // No game time has passed since the first touch, so the loss must not have grown.
        EXPECT_EQ(before - c.victim->health, c.loss);
    }
    EXPECT_TRUE(enemy.hits.empty());
    // One sound each for the player, the drone and the player on the fatal grid; the enemy and the
    // four repeated touches add none.
    EXPECT_EQ(sound.count(37), 3);

    // Off: harmless.
    grid->on = false;
    // Cleared so that the unchanged health is due to the grid being off and not to the pain limit.
    player->nextpaintime = 0;
    const int before = player->health;
    TouchInfo info;
    info.self = grid;
    info.other = player;
    grid->onTouch(&info);
    EXPECT_EQ(player->health, before);

    // Red for "fatal", orange and yellow otherwise.
    EXPECT_FLOAT_EQ(fatal->gridColour().g, 0.0f);
    EXPECT_FLOAT_EQ(fatal->edgeColour().g, 0.0f);
    EXPECT_FLOAT_EQ(grid->gridColour().g, 222.0f);
    EXPECT_FLOAT_EQ(grid->edgeColour().g, 255.0f);
}

TEST_F(ElectroGridTest, ThePlayerWalkingIntoAnOnGridIsHurtThroughTheWorldStep)
{
    ElectroGrid* grid = find<ElectroGrid>("grid");
    ASSERT_NE(grid, nullptr);
    grid->on = true;
    grid->inverttime = 1e9f;
    player->health = 200;
    std::vector<float> hits;
    int health = player->health;
    for (int i = 0; i < 40; ++i) {
        // The grid covers x 300 to 316, and the player is put back at its middle before each step.
        // Here the touch comes from the world step, not from a direct call.
        standPlayerAt(308, 40);
        frame();
        if (player->health != health) {
            EXPECT_EQ(health - player->health, 20);
            health = player->health;
            hits.push_back(gameTime());
        }
    }
    // Forty steps are 1000 ms. A gap above 100 ms is 125 ms in 25 ms steps, which makes about
    // eight hits; seven are asked for, to leave room for the start. Eight hits of 20 leave 40 of
    // the 200 health, so the player lives through the loop.
    ASSERT_GE(hits.size(), 7u);
    for (size_t i = 1; i < hits.size(); ++i)
        EXPECT_GT(hits[i] - hits[i - 1], 100.0f);
}

TEST_F(ElectroGridTest, PhasesOfLengthZeroAndTriggers)
{
    ElectroGrid* stays = find<ElectroGrid>("stayson");
    ElectroGrid* off = find<ElectroGrid>("offforgood");
    ElectroGrid* bare = find<ElectroGrid>("bare");
    ElectroGrid* grid = find<ElectroGrid>("grid");
    ASSERT_TRUE(stays && off && bare && grid);
    EXPECT_FALSE(bare->on);
    EXPECT_EQ(bare->pain, 0);
    // Longer than a full cycle of the ordinary grid, so a zero length that still led to a switch
    // back would have shown.
    play(3000);
    EXPECT_TRUE(stays->on);
    EXPECT_TRUE(stays->visible);
    EXPECT_FALSE(off->on);
    EXPECT_FALSE(off->visible);
    EXPECT_FALSE(bare->on);

    // A trigger 500 ms into an on phase starts the phase over; a second one changes nothing.
    while (grid->on)
        frame();
    // The loop above lets a running on phase end; this one stops at the step in which the next
    // begins, so onAt marks the start of a phase.
    while (!grid->on)
        frame();
    const float onAt = gameTime();
    while (gameTime() < onAt + 500)
        frame();
    grid->trigger(nullptr);
    const float due = grid->inverttime;
    // The 2000 ms count from the trigger and not from the start of the phase, so the grid stays on
    // for about 2500 ms in all.
    EXPECT_FLOAT_EQ(due, gameTime() + 2000);
    play(300);
    grid->trigger(nullptr);
    // While wastriggered is set a further trigger leaves the due time alone; otherwise repeated
    // triggers could hold the phase open without end.
    EXPECT_FLOAT_EQ(grid->inverttime, due);
    while (grid->on)
        frame();
    EXPECT_GT(gameTime(), due);
    EXPECT_LE(gameTime(), due + 225);
    EXPECT_FALSE(grid->wastriggered) << "cleared at the switch";
}

// A phase below none ended as it began: the grid switched, with its sound, at every think.
TEST_F(ElectroGridTest, NegativePhasesReadAsNone)
{
    ElectroGrid* jittery = find<ElectroGrid>("jittery");
    ElectroGrid* shortoff = find<ElectroGrid>("shortoff");
    ASSERT_TRUE(jittery && shortoff);
    // Both negative lengths are read as zero, whatever their size.
    EXPECT_FLOAT_EQ(jittery->timeon, 0.0f);
    EXPECT_FLOAT_EQ(jittery->timeoff, 0.0f);
    // Between the two grids and close to both, so that a switch of either would be heard.
    standPlayerAt(950, 320);
    int jitterySwitches = 0, shortoffSwitches = 0;
    bool jitteryWas = jittery->on, shortoffWas = shortoff->on;
    for (const float until = gameTime() + 3000; gameTime() < until;) {
        frame();
        jitterySwitches += jittery->on != jitteryWas ? 1 : 0;
        shortoffSwitches += shortoff->on != shortoffWas ? 1 : 0;
        jitteryWas = jittery->on;
        shortoffWas = shortoff->on;
    }
    // With no length on either side the grid keeps its state. "shortoff" has an off length but no
    // on length, so it goes off once and stays there.
    EXPECT_EQ(jitterySwitches, 0) << "neither phase has a length: it stays as the level put it";
    EXPECT_TRUE(jittery->on);
    EXPECT_EQ(shortoffSwitches, 1) << "off after its first think, and never on again";
    EXPECT_FALSE(shortoff->on);
    int heard = 0;
    // Filters by the place of the sound as well as by its key, so switches of other grids are not
    // counted.
    for (const KeyRecordingSound::Play& p : sound.plays)
        heard += (p.key == 38 || p.key == 39) && (p.pos.x == jittery->pos.x || p.pos.x == shortoff->pos.x) ? 1 : 0;
    EXPECT_EQ(heard, 1) << "only the one switch off is heard";
}

// What the grid's overlay asks of the renderer.
class OverlayRecordingRenderer : public NullRenderer {
public:
    // The renderer calls set a state that holds for later drawing. It is copied into each recorded
    // line, so the test sees the state at the moment of drawing and not the one left at the end.
    void blendAdditive() override { additive = true; }
    void enableTexturing(bool on) override { texturing = on; }
    void colour(const RGBAColour& c) override { current = c; }
    void drawLine2DWidth(float x1, float y1, float x2, float y2, float width) override
    {
        lines.push_back({x1, y1, x2, y2, width, current.g, additive, texturing});
    }
    struct Line {
        // Green alone is enough to tell the grid's colours apart: 255 for the yellow edges, 222
        // for the orange fill and 0 for a fatal grid.
        float x1, y1, x2, y2, width, green;
        bool additive, texturing;
    };
    std::vector<Line> lines;
    RGBAColour current;
    bool additive = false;
    bool texturing = true;
};

TEST_F(ElectroGridTest, TheOverlayOutlinesEveryEdgeInTheEdgeColour)
{
    ElectroGrid* grid = find<ElectroGrid>("grid");
    ASSERT_NE(grid, nullptr);
    OverlayRecordingRenderer renderer;
    grid->drawOverlay(&renderer);
    const CornerList& corners = grid->worldVertices;
    ASSERT_EQ(renderer.lines.size(), corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        const auto& line = renderer.lines[i];
        // The modulo leads from the last corner back to the first: with four corners, corner 3 is
        // joined to corner 0.
        const Vector& next = corners[(i + 1) % corners.size()];
        EXPECT_FLOAT_EQ(line.x1, corners[i].x);
        EXPECT_FLOAT_EQ(line.y1, corners[i].y);
        EXPECT_FLOAT_EQ(line.x2, next.x) << "the last edge closes the polygon";
        EXPECT_FLOAT_EQ(line.y2, next.y);
        EXPECT_FLOAT_EQ(line.width, 1.0f);
        EXPECT_FLOAT_EQ(line.green, 255.0f) << "yellow edges";
        EXPECT_TRUE(line.additive);
        EXPECT_FALSE(line.texturing);
    }
}

// ---- pain and particle-system bodies toggled by a trigger ----

class ToggledBodiesTest : public HazardLevelTest {
protected:
    // One plate targets three bodies at once. Two of them revert after 2000 ms, while "forgood"
    // has no revert time and starts switched on. The last two run their effect from the start, and
    // "unknown" asks for a system id that has no definition.
    std::vector<FixtureObject> objects() const override
    {
        FixtureObject plate = fixtureObject("trigger", "plate", 100, 0, 16, 40, {{"untriggertimer", "100"}});
        plate.targets = "pain1,steam1,forgood";
        return {plate,
                fixtureObject("painbody", "pain1", 400, 0, 64, 64, {{"pain", "5"}, {"reverttimer", "2000"}}),
                fixtureObject("particlesystembody", "steam1", 600, 0, 16, 16,
                              {{"systemid", "steamvent"}, {"reverttimer", "2000"}}),
                fixtureObject("painbody", "forgood", 800, 0, 64, 64, {{"pain", "5"}, {"on", "true"}}),
                fixtureObject("particlesystembody", "fromstart", 1000, 0, 16, 16,
                              {{"systemid", "steamvent"}, {"on", "true"}}),
                fixtureObject("particlesystembody", "unknown", 1100, 0, 16, 16,
                              {{"systemid", "nosuchsystem"}, {"on", "true"}})};
    }

    // The player crosses the plate and comes back to the west.
    void stepOnPlate()
    {
        // The plate covers x 100 to 116, and one step on it is enough for the touch. Moving away
        // at once keeps the player clear of the pain bodies.
        standPlayerAt(108, 20);
        frame();
        standPlayerAt(-300, 20);
    }

    // Holds the player at x by placing him before each step. The result counts lost health only,
    // so a caller that gives him armour has to add what the armour took.
    int painLossAt(float x, float ms)
    {
        const int before = player->health;
        const float until = gameTime() + ms;
        while (gameTime() < until) {
            standPlayerAt(x, 20);
            frame();
        }
        standPlayerAt(-300, 20);
        return before - player->health;
    }
};

TEST_F(ToggledBodiesTest, ATriggerSwitchesBothUntilTheyRevert)
{
    PainBody* pain = find<PainBody>("pain1");
    ParticleSystemBody* steam = find<ParticleSystemBody>("steam1");
    ASSERT_TRUE(pain && steam);
    EXPECT_FALSE(pain->on);
    EXPECT_EQ(steam->system, nullptr);
    EXPECT_EQ(painLossAt(430, 300), 0) << "off: harmless";

    stepOnPlate();
    EXPECT_TRUE(pain->on);
    EXPECT_TRUE(steam->on);
    ASSERT_NE(steam->system, nullptr);
    EXPECT_EQ(steam->system->params->id, "steamvent");
    EXPECT_FLOAT_EQ(steam->system->origin.z, steam->pos.z + 0.2f);
    const float switchedAt = gameTime();

    // On: 5 per hit, at most every 100 ms; armour first.
    player->health = 100;
    player->armour = 3;
    const int lost = painLossAt(430, 500);
    // The first hit of 5 takes the 3 armour and 2 health. Lost health plus 3 is therefore 5 per
    // hit, and 20 to 25 stands for four or five hits in 500 ms.
    EXPECT_EQ(player->armour, 0);
    EXPECT_GE(lost + 3, 20);
    EXPECT_LE(lost + 3, 25);

    // Further triggers are ignored while the toggle lasts.
    play(300);
    stepOnPlate();
    EXPECT_TRUE(pain->on);
    // Kept because the body forgets its system when it switches off, while the system itself goes
    // on until its particles are gone.
    ParticleSystem* running = steam->system;
    while (gameTime() < switchedAt + 2000)
        frame();
    EXPECT_TRUE(pain->on);
    // The revert happens in a think, so it can come up to 200 ms and a step after the two seconds;
    // 250 ms covers that.
    play(250);
    EXPECT_FALSE(pain->on);
    EXPECT_FALSE(steam->on);
    EXPECT_EQ(steam->system, nullptr);
    // The particles run out rather than vanish.
    ASSERT_EQ(liveSystems("steamvent"), 2) << "the effect on from the start, and this one running out";
    EXPECT_FALSE(running->emitting);
    EXPECT_EQ(painLossAt(430, 300), 0);
}

TEST_F(ToggledBodiesTest, WithoutARevertTimeTheFirstTriggerIsForGood)
{
    PainBody* forgood = find<PainBody>("forgood");
    ParticleSystemBody* fromStart = find<ParticleSystemBody>("fromstart");
    ParticleSystemBody* unknown = find<ParticleSystemBody>("unknown");
    ASSERT_TRUE(forgood && fromStart && unknown);
    ASSERT_NE(fromStart->system, nullptr) << "on from the level's start";
    ASSERT_NE(unknown->system, nullptr);
    EXPECT_EQ(unknown->system->params->id, "default");
    // Shows that the body hurts before the plate is touched, so the zero further down has a cause.
    EXPECT_GT(painLossAt(830, 300), 0);

    stepOnPlate();
    // The trigger toggles: it switches a body that is on off, just as it switched the others on.
    EXPECT_FALSE(forgood->on);
    play(3000);
    stepOnPlate();
    play(3000);
    EXPECT_FALSE(forgood->on);
    EXPECT_EQ(painLossAt(830, 300), 0);

    // A body whose effect ended by itself forgets it; switching it off later touches nothing.
    fromStart->system->stopAfter(0.05f);
    // Gives the body time to notice that its effect has ended and to drop its pointer before the
    // trigger arrives.
    play(200);
    EXPECT_EQ(fromStart->system, nullptr);
    fromStart->trigger(nullptr);
    EXPECT_FALSE(fromStart->on);
}

// ---- exploding barrels ----

class BallOfDeathTest : public HazardLevelTest {
protected:
    // The first ball's offset leads far out of the level, equally far right and down; the second
    // stays inside and serves as the comparison.
    std::vector<FixtureObject> objects() const override
    {
        return {fixtureObject("ballofdeath", "far", 800, 300, 32, 32,
                              {{"openoffset", "1e7,-1e7,0"}, {"speed", "100000"}, {"timeopen", "300"}}),
                fixtureObject("ballofdeath", "near", 200, 300, 32, 32,
                              {{"openoffset", "300,0,0"}, {"speed", "1000"}, {"timeopen", "300"}})};
    }
};

// The level's tree holds what the level placed, and a ball sent out by ten million units left
// it: "insertion failed" at the step it crossed the edge, and from then on it was neither drawn
// nor touched, nor did it ever come back into the tree on its way home.
TEST_F(BallOfDeathTest, ABallSentOutOfTheLevelStopsAtItsEdgeAndStaysInTheTree)
{
    std::string log;
    {
        // The level is loaded again inside the capture so that messages printed while loading are
        // caught too. The balls are looked up after that, as the earlier objects belong to the
        // level loaded before.
        StdoutCapture out;
        run("map fixture");
        ASSERT_TRUE(gameInstance.levelLoaded);
        BallOfDeath* far = find<BallOfDeath>("far");
        ASSERT_NE(far, nullptr);
        const QuadTree& tree = gameInstance.quadTree;
        bool wentOut = false, filedAll = true;
        // Two seconds in 25 ms steps; at its speed the far ball may cover 2500 units in one of
        // them. The flags gather over all steps, because a ball that left the tree and came back
        // would look right at the end.
        for (float t = 0; t < 2000; t += 25.0f) {
            frame(25.0f);
            wentOut = wentOut || far->isopen;
            filedAll = filedAll && far->quadTreeNode != nullptr;
        }
        EXPECT_TRUE(wentOut) << "never reached its far end";
        EXPECT_TRUE(filedAll) << "left the level's tree";
        // The ball measures 32 units, so 16 is the distance from its centre to its edge: the whole
        // ball has to lie within the tree's square, not just its centre.
        EXPECT_LE(far->targetpos.x + 16.0f, tree.centre.x + tree.halfSize);
        EXPECT_GE(far->targetpos.y - 16.0f, tree.centre.y - tree.halfSize);
        // Along the line the level gave it.
        EXPECT_NEAR(far->targetpos.x - far->startpoint.x, far->startpoint.y - far->targetpos.y, 0.01f);
        BallOfDeath* near = find<BallOfDeath>("near");
        ASSERT_NE(near, nullptr);
        EXPECT_FLOAT_EQ(near->targetpos.x, near->startpoint.x + 300.0f) << "a ball inside the level goes its whole way";
        // The text is copied while the capture is still alive; the checks follow once output is
        // back to normal.
        log = out.text();
    }
    EXPECT_EQ(log.find("insertion failed"), std::string::npos) << log;
    EXPECT_NE(log.find("object 'far' of type \"ballofdeath\" has an \"openoffset\" that leads out of the level"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("object 'near'"), std::string::npos) << log;
}

class BarrelTest : public HazardLevelTest {
protected:
    std::vector<FixtureObject> objects() const override
    {
        std::vector<FixtureObject> out;
        // A pair 20 apart, a cluster of three all within reach of each other, a lone barrel
        // with two lives.
        for (const auto& b : std::vector<std::pair<const char*, float>>{
                 {"a", 100}, {"b", 120}, {"c1", 400}, {"c2", 416}, {"c3", 432}, {"lives", 800}}) {
            // The listed number is the barrel's centre, so the left edge lies 8 units before it:
            // "a" covers x 92 to 108.
            FixtureObject o = fixtureObject("explodingbarrel", b.first, b.second - 8, 0, 16, 16);
            o.solid = true;
            if (std::string(b.first) == "lives")
                o.attributes["lives"] = "2";
            out.push_back(o);
        }
        return out;
    }
};

TEST_F(BarrelTest, OneShotSetsOffTheChainAndEachBarrelExplodesOnce)
{
    ExplodingBarrel* c1 = find<ExplodingBarrel>("c1");
    ExplodingBarrel* c2 = find<ExplodingBarrel>("c2");
    ExplodingBarrel* c3 = find<ExplodingBarrel>("c3");
    ASSERT_TRUE(c1 && c2 && c3);
    EXPECT_EQ(c1->health, 2);
    EXPECT_TRUE(c1->takedamage);
    // Something of the player's that every blast reaches: 10 units from the middle barrel.
    DamageRecordingBody* witness = new DamageRecordingBody();
    // The witness's centre is 10 units above the barrels' top edge at y 16 and straight over c2,
    // with c1 and c3 at equal distances on both sides. Its 1000 health outlasts three blasts of
    // 50.
    witness->takedamage = true;
    witness->health = 1000;
    witness->makeRectangleWhite(8, 8);
    witness->setPosition(Vector(416, 26, 0));
    Body::updateWorldVertices(witness);
    witness->calculateBounds();
    gameInstance.spawnBody(witness);

    const int systemsBefore = liveSystems("tracer");
    c1->takeDamage(2, DamageType::pistol);
    // Checked without a step in between: the whole chain has run by the time takeDamage() returns.
    EXPECT_TRUE(c1->exploded && c2->exploded && c3->exploded);
    EXPECT_EQ(sound.count(0), 3) << "one explosion per barrel";
    // The manager is shared by the whole level, so the sparks are counted as a difference.
    EXPECT_EQ(liveSystems("tracer") - systemsBefore, 3 * kBarrelSparks);
    ASSERT_EQ(witness->hits.size(), 3u) << "each blast hurts it once";
    for (const auto& hit : witness->hits) {
        EXPECT_EQ(hit.amount, 50);
        EXPECT_EQ(hit.type, DamageType::explosion);
    }
    EXPECT_GT(witness->vel.y, 0.0f) << "pushed away (up) from the barrels below it";
    frame();
    // The bodies are gone only after a step, which is why the flags and hits are read before it.
    EXPECT_EQ(findByIdName("c1"), nullptr);
    EXPECT_EQ(findByIdName("c3"), nullptr);
    EXPECT_NE(findByIdName("a"), nullptr) << "out of reach of the cluster";
}

TEST_F(BarrelTest, APairGoesUpInOneStepAndSparksRunOutwards)
{
    ExplodingBarrel* a = find<ExplodingBarrel>("a");
    ExplodingBarrel* lone = find<ExplodingBarrel>("lives");
    ASSERT_TRUE(a && lone);
    player->health = 1000;
    // Halfway between the centres of "a" and "b" at 100 and 120, so both blasts reach the player
    // and take 50 each from 1000.
    standPlayerAt(110, 8);
    a->takeDamage(5, DamageType::pistol);
    EXPECT_TRUE(find<ExplodingBarrel>("b")->exploded) << "20 units away, in the same step";
    EXPECT_EQ(player->health, 900) << "10 units from both: 50 from each blast, once each";

    // Ends all running effects and lets them expire, so that the sparks found below can only be
    // those of the lone barrel.
    for (ParticleSystem* system : particleManager.systems)
        system->stopAfter(0.01f);
    play(100);
    ASSERT_EQ(liveSystems("tracer"), 0);
    lone->takeDamage(5, DamageType::pistol);
    int sparks = 0;
    for (ParticleSystem* system : particleManager.systems) {
        if (!system->params || system->params->id != "tracer")
            continue;
        ++sparks;
        // A spark runs from its origin to its end point, and both are measured from the barrel's
        // centre.
        const float inner = distance2D(system->origin, lone->pos);
        const float outer = distance2D(system->endPoint, lone->pos);
        EXPECT_LE(inner, 32.0f + 1e-3f);
        EXPECT_GE(outer, 16.0f - 1e-3f);
        EXPECT_LE(outer, 58.0f + 1e-3f);
        // Both ends on one ray from the barrel.
        const Vector a = system->origin - lone->pos, b = system->endPoint - lone->pos;
        // The cross product of the two directions is zero when they lie on one line; its rounding
        // error grows with both lengths, so the tolerance does too. The dot product below rules
        // out that the ends lie on opposite sides of the barrel.
        EXPECT_NEAR(a.x * b.y - a.y * b.x, 0.0f, 0.05f * (inner * outer + 1.0f));
        EXPECT_GE(a.x * b.x + a.y * b.y, 0.0f);
        EXPECT_FLOAT_EQ(system->origin.z, lone->pos.z + 0.2f);
    }
    EXPECT_EQ(sparks, kBarrelSparks);
}

TEST_F(BarrelTest, ABarrelWithTwoLivesExplodesAtItsFirstDeathOnly)
{
    ExplodingBarrel* lives = find<ExplodingBarrel>("lives");
    ASSERT_NE(lives, nullptr);
    // Five points against a health of 2 is a death, but a life is left, so the barrel goes into
    // limbo instead of leaving the level.
    lives->takeDamage(5, DamageType::pistol);
    EXPECT_TRUE(lives->exploded);
    EXPECT_TRUE(lives->inlimbo);
    EXPECT_EQ(sound.count(0), 1);
    // Long enough for the barrel to come back out of limbo.
    play(3500);
    EXPECT_FALSE(lives->inlimbo);
    EXPECT_EQ(lives->health, 2) << "back as fragile as it was";
    lives->takeDamage(5, DamageType::pistol);
    // Still one explosion sound: the second death is silent, and the barrel is gone after the next
    // step.
    EXPECT_EQ(sound.count(0), 1);
    frame();
    EXPECT_EQ(findByIdName("lives"), nullptr);
}

// A long row of barrels 20 apart: each blast sets off the next.
class BarrelRowTest : public HazardLevelTest {
protected:
    // The row runs from x 2000 to 31980, far from the pair at 100 and 120, which has to stay whole
    // while the row goes up.
    static constexpr int kRow = 1500;
    std::vector<FixtureObject> objects() const override
    {
        std::vector<FixtureObject> out;
        for (int i = 0; i < kRow; ++i) {
            FixtureObject o = fixtureObject("explodingbarrel", "row" + std::to_string(i), 2000 + 20 * i, 0, 16, 16);
            o.solid = true;
            out.push_back(o);
        }
        for (const auto& b : std::vector<std::pair<const char*, float>>{{"a", 100}, {"b", 120}}) {
            FixtureObject o = fixtureObject("explodingbarrel", b.first, b.second - 8, 0, 16, 16);
            o.solid = true;
            out.push_back(o);
        }
        return out;
    }

    // Runs the call on a thread with a small stack (the game's is larger, and so are the
    // fields of barrels that overflowed it).
    static void onSmallStack(void (*call)(void*), void* argument)
    {
        // Carries the call and its argument through the single pointer a thread receives. It lives
        // on the caller's stack and stays valid because the function joins the thread before it
        // returns.
        struct Job {
            void (*call)(void*);
            void* argument;
        } job{call, argument};
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        // 256 KiB: a chain that took a new set of stack frames per barrel would have to fit 1500
        // of them in here.
        pthread_attr_setstacksize(&attributes, 256 * 1024);
        pthread_t thread;
        ASSERT_EQ(pthread_create(
                      &thread, &attributes,
                      [](void* j) -> void* {
                          static_cast<Job*>(j)->call(static_cast<Job*>(j)->argument);
                          return nullptr;
                      },
                      &job),
                  0);
        // Waiting here also means that the test reads the barrels only after the other thread is
        // done with them.
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
    }
};

// Each barrel blew up inside the blast that reached it, so the stack grew with the chain and a
// field of some ten thousand barrels crashed the game.
TEST_F(BarrelRowTest, ALongChainGoesUpInOneStepWithoutGrowingTheStack)
{
    ExplodingBarrel* first = find<ExplodingBarrel>("row0");
    ASSERT_NE(first, nullptr);
    // The lambda captures nothing, which is what lets it convert to a plain function pointer; the
    // barrel travels as void* and is cast back to the type it came from.
    onSmallStack([](void* barrel) { static_cast<ExplodingBarrel*>(barrel)->takeDamage(2, DamageType::pistol); },
                 first);
    int exploded = 0;
    // Counted before the next step takes the exploded barrels away. The list also holds the pair,
    // so the exact number shows that those two did not explode.
    for (Body* body : gameInstance.bodies) {
        if (ExplodingBarrel* barrel = dynamic_cast<ExplodingBarrel*>(body))
            exploded += barrel->exploded ? 1 : 0;
    }
    EXPECT_EQ(exploded, kRow);
    EXPECT_EQ(sound.count(0), kRow) << "one explosion per barrel";
    frame();
    EXPECT_EQ(findByIdName("row" + std::to_string(kRow - 1)), nullptr);

    // The next chain goes off as the first did.
    ExplodingBarrel* pair = find<ExplodingBarrel>("a");
    ASSERT_NE(pair, nullptr);
    pair->takeDamage(2, DamageType::pistol);
    EXPECT_TRUE(find<ExplodingBarrel>("b")->exploded);
}

// ---- attractor ----

class AttractorTest : public HazardLevelTest {
protected:
    // Most attractors reach 100 units and stand at least 400 apart, so a box near one is out of
    // reach of the others. "odd" has a force that is not a number and a negative radius, and
    // "strong" reaches the speed limit within a few pulls.
    std::vector<FixtureObject> objects() const override
    {
        FixtureObject heavy = fixtureObject("attractor", "heavy", 992, 392, 16, 16, {{"force", "20"}, {"radius", "100"}});
        heavy.mass = 5;
        return {fixtureObject("attractor", "pull", 492, 392, 16, 16, {{"force", "20"}, {"radius", "100"}}),
                fixtureObject("attractor", "push", 492, 792, 16, 16, {{"force", "-20"}, {"radius", "100"}}),
                heavy,
                fixtureObject("attractor", "odd", 1500, 800, 16, 16, {{"force", "nan"}, {"radius", "-50"}}),
                fixtureObject("attractor", "strong", 1992, 392, 16, 16, {{"force", "5000"}, {"radius", "100"}})};
    }
};

TEST_F(AttractorTest, PullTableOverDistanceMassAndSign)
{
    Attractor* pull = find<Attractor>("pull");
    Attractor* push = find<Attractor>("push");
    ASSERT_TRUE(pull && push);
    EXPECT_FLOAT_EQ(pull->thinkInterval, 100.0f);
    EXPECT_EQ(liveSystems("attractor"), 5) << "each marks its place";
    standPlayerAt(-300, 20);
    // The offsets are measured from the attractor's centre. At 30,40 the distance is 50 and the
    // direction back is -0.6,-0.8, which times 20 gives -12,-16. At 50 and at 60 units the pull is
    // the same 20, so distance decides only whether a body is reached.
    struct Case {
        Attractor* by;
        float dx, dy;
        float mass;
        float expectedVx, expectedVy;
    } cases[] = {
        {pull, -50, 0, 1, 20, 0},        // 50 units west: 20 units/s east
        {pull, 0, 60, 1000, 0, -20},     // the mass does not matter
        {pull, 30, 40, 1, -12, -16},     // along the line to the centre
        {pull, 150, 0, 1, 0, 0},         // out of reach
        {push, -50, 0, 1, -20, 0},       // a negative force pushes away
        {pull, 20, 0, 0, 0, 0},          // immovable
        {pull, 0, 0, 1, 0, 0},           // at the very centre: no direction, no push
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        Body* box = spawnBox(c.by->pos.x + c.dx, c.by->pos.y + c.dy, c.mass);
        box->vel = Vector(0, 0, 0);
        // Each think adds the full force to the velocity: the result is 20 and not 2, so the 0.1
        // passed in does not scale it.
        c.by->think(0.1f);
        EXPECT_NEAR(box->vel.x, c.expectedVx, 1e-3f);
        EXPECT_NEAR(box->vel.y, c.expectedVy, 1e-3f);
        EXPECT_TRUE(std::isfinite(box->vel.x) && std::isfinite(box->vel.y));
        EXPECT_TRUE(box->constantvelocity.isZero()) << "a body without a constant velocity keeps none";
        // Removes the box before the next case, so that one box at a time is near the attractor.
        gameInstance.killBody(box);
        frame();
    }

    // A body that drifts on a constant velocity has that pulled too.
    Body* drifter = spawnBox(pull->pos.x - 50, pull->pos.y);
    drifter->constantvelocity = Vector(0, 5, 0);
    // The drift gains the same 20 units/s toward the centre, while its part across the pull stays
    // at 5.
    pull->think(0.1f);
    EXPECT_NEAR(drifter->constantvelocity.x, 20.0f, 1e-3f);
    EXPECT_NEAR(drifter->constantvelocity.y, 5.0f, 1e-3f);
}

// A body held in reach (caught against a wall, a bolt flying round it) was pulled faster at every
// think without end, its constant velocity too: a bolt held there crossed the level in a step.
TEST_F(AttractorTest, APullGrowsSpeedsOnlyUpToTheSpeedClamp)
{
    Attractor* strong = find<Attractor>("strong");
    ASSERT_NE(strong, nullptr);
    auto speed = [](const Vector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w); };
    // Drifts on both sides of the limit: one of 5 may grow up to the clamp, while one of 2000
    // keeps its length.
    const struct {
        Vector drift;
        float expected; // the drift's speed after the pulls
    } cases[] = {{Vector(0, 5, 0), kMaxBodySpeed}, {Vector(0, 2000, 0), 2000.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drift.toString());
        Body* box = spawnBox(strong->pos.x - 50, strong->pos.y);
        box->constantvelocity = c.drift;
        for (int i = 0; i < 20; ++i) {
            strong->think(0.1f);
            // Checked after each pull, so a speed that went over the limit and was cut back later
            // would not slip through.
            ASSERT_LE(speed(box->vel), kMaxBodySpeed + 0.01f) << "after " << i + 1 << " pulls";
        }
        EXPECT_NEAR(box->vel.x, kMaxBodySpeed, 0.01f) << "pulled up to the clamp, toward it";
        EXPECT_NEAR(speed(box->constantvelocity), c.expected, 0.01f)
            << "a drift past the clamp that the level gave is not cut down, nor grown";
        // Even a drift whose length is kept has to turn toward the attractor, which lies to the
        // east of the box.
        EXPECT_GT(box->constantvelocity.x, 0.0f);
        gameInstance.killBody(box);
        frame();
    }
}

TEST_F(AttractorTest, NeverPullsItselfAndReadsBadNumbersAsNothing)
{
    Attractor* heavy = find<Attractor>("heavy");
    Attractor* odd = find<Attractor>("odd");
    ASSERT_TRUE(heavy && odd);
    ASSERT_GE(heavy->mass, kImmovableMass);
    // An attractor lies at distance zero from itself and so within its own radius. A pull on
    // itself would show as a velocity, or as a number that is not finite because a zero length
    // gives no direction.
    heavy->think(0.1f);
    EXPECT_TRUE(heavy->vel.isZero());
    EXPECT_TRUE(std::isfinite(heavy->vel.x));
    // Both unusable values from the level are read as zero.
    EXPECT_FLOAT_EQ(odd->force, 0.0f);
    EXPECT_FLOAT_EQ(odd->radius, 0.0f);
    Body* near = spawnBox(odd->pos.x + 40, odd->pos.y);
    odd->think(0.1f);
    EXPECT_TRUE(near->vel.isZero()) << "a negative radius reaches nothing";

    // Through the world step: a box 90 units from the pull gains 20 units/s every 100 ms.
    Attractor* pull = find<Attractor>("pull");
    Body* box = spawnBox(pull->pos.x - 90, pull->pos.y);
    play(500);
    // Five thinks fit into 500 ms and give 100 units/s; the tolerance is one pull, as the first
    // may come early or late in the interval.
    EXPECT_NEAR(box->vel.x, 100.0f, 20.0f + 1e-3f);
    // The box gains speed in stages and covers well under its 90 units in this time, so it is
    // still west of the centre and all pulls had the same sign.
    EXPECT_LT(box->pos.x, pull->pos.x);
}

} // namespace

