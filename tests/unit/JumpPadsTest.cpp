/*
 * Checks that launch pads throw whatever touches them at a set speed, and that the triggered kind
 * switches with its trigger, its timer and a saved game. The fixture builds a small level with
 * four pads, looks them up by id name and keeps plain pointers to them. Tests reach a pad in two
 * ways: by playing frames so that the collision step finds the contact, or by calling onTouch
 * directly. The second way depends on no physics, but it overwrites the player's velocity.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/world/TouchInfo.h"
#include "gameplay/GameBody.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "objects/GameBodyFactory.h"
#include "objects/Gib.h"
#include "objects/JumpPad.h"
#include "objects/TriggeredJumpPad.h"
#include "support/TestFiles.h"
#include "LevelFixtureTest.h"
#include "LevelObjectChecks.h"
#include "LevelObjectFixture.h"

namespace {

const int kJumpPadSound = 28;

TEST(JumpPadKinds, FactoryMakesBothPadsAsPassableMarkers)
{
    for (const char* name : {"jumppad", "triggeredjumppad"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<GameBody> pad = madeByFactory(name);
        ASSERT_NE(pad, nullptr);
        EXPECT_TRUE(pad->hitFlags.has(kHitFlagShotsPass));
        EXPECT_FALSE(pad->showdamage);
    }
    std::unique_ptr<GameBody> triggered = madeByFactory("triggeredjumppad");
    EXPECT_TRUE(triggered->thinks);
    EXPECT_FLOAT_EQ(triggered->thinkInterval, 200.0f);
    TriggeredJumpPad pad;
    // Parameter names match in any case, as "Speed" and "ADDITIVE" show, but values do not. A
    // timer of "nan" is not stored and leaves 0.
    pad.setParams({{"Speed", "1,2"}, {"ADDITIVE", "true"}, {"starton", "TRUE"}, {"untriggertimer", "nan"},
                   {"triggeronce", "true"}});
    EXPECT_FLOAT_EQ(pad.speed.x, 1.0f);
    EXPECT_FLOAT_EQ(pad.speed.y, 2.0f);
    EXPECT_TRUE(pad.additive);
    EXPECT_FALSE(pad.starton) << "only exactly \"true\" is true";
    EXPECT_FLOAT_EQ(pad.untriggertimer, 0.0f);
    EXPECT_TRUE(pad.triggeronce);
}

std::string padLevel()
{
    std::vector<FixtureObject> objects = fixtureGround();
    // Floating pads, so that nothing but the pad touches what lands on them.
    objects.push_back({"jumppad", "pad", 100, 50, 140, 60, {{"speed", "0,400,0"}}});
    objects.push_back({"jumppad", "booster", 300, 50, 340, 60, {{"speed", "0,400,0"}, {"additive", "true"}}});
    // This pad starts on and goes off for 3000 ms when triggered; the waits in the timing test are
    // built on that number.
    objects.push_back({"triggeredjumppad", "gated", 500, 50, 540, 60,
                       {{"speed", "0,400,0"}, {"starton", "true"}, {"untriggertimer", "3000"}}});
    objects.push_back({"triggeredjumppad", "latch", 700, 50, 740, 60,
                       {{"speed", "0,400,0"}, {"triggeronce", "true"}}});
    return fixtureLevel(objects);
}

class JumpPadLevelTest : public LevelFixtureTest {
protected:
    std::string levelName() const override { return "pads"; }
    std::string levelText() const override { return padLevel(); }

    void SetUp() override
    {
        LevelFixtureTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be asked
        // for here before the level is searched.
        if (HasFatalFailure())
            return;
        findPads();
    }

    // Kept apart from SetUp because a load needs the lookup again: the old pointers must not be
    // used after it.
    void findPads()
    {
        pad = dynamic_cast<JumpPad*>(findByIdName("pad"));
        booster = dynamic_cast<JumpPad*>(findByIdName("booster"));
        gated = dynamic_cast<TriggeredJumpPad*>(findByIdName("gated"));
        latch = dynamic_cast<TriggeredJumpPad*>(findByIdName("latch"));
        // dynamic_cast gives null for a missing body as well as for one of the wrong class, so
        // this catches both.
        ASSERT_TRUE(pad && booster && gated && latch);
    }

    // Drops the player onto a pad from above and plays until a pad's launch shows (the floor's
    // bounce is far slower).
    bool dropOnto(Body* target)
    {
        player->setPosition(Vector(target->pos.x, target->pos.y + 40, 0));
        player->vel = Vector(0, -300, 0);
        Body::updateWorldVertices(player);
        // Falling 40 units at about 300 units/s takes some 130 ms, around six frames; forty frames
        // leave a full second before giving up.
        for (int i = 0; i < 40; ++i) {
            frame(25);
            // Looked at after every frame, so that callers can still compare the speed with
            // exactly 400 before later steps let gravity eat into it.
            if (player->vel.y > 300.0f)
                return true;
        }
        return false;
    }

    // A loose body that gravity does not pull, placed inside a pad.
    Body* looseBodyIn(Body* target, const Vector& velocity)
    {
        auto* gib = new Gib();
        gib->makeRectangleWhite(8, 8);
        gib->setPosition(target->pos);
        gib->gravitymultiplier = 0.0f;
        // A minute ahead, far longer than any test here plays, so the gib does not expire while it
        // is being watched.
        gib->deathtime = gameTime() + 60000.0f;
        Body::updateWorldVertices(gib);
        gib->calculateBounds();
        gameInstance.spawnBody(gib);
        gib->vel = velocity;
        return gib;
    }

    // Touches the pad directly, without a step. The velocity is reset to a fall first, so a 400
    // left by an earlier launch cannot pass for a new one.
    bool launches(GameBody* target)
    {
        TouchInfo info;
        info.other = player;
        info.self = target;
        player->vel = Vector(5, -50, 0);
        target->onTouch(&info);
        return player->vel.y == 400.0f;
    }

    JumpPad* pad = nullptr;
    JumpPad* booster = nullptr;
    TriggeredJumpPad* gated = nullptr;
    TriggeredJumpPad* latch = nullptr;
};

TEST_F(JumpPadLevelTest, PadLaunchesAFallingPlayerWithExactlyItsSpeedAndSounds)
{
    EXPECT_EQ(pad->bodyKind, kLauncherBodyKind);
    EXPECT_EQ(gated->bodyKind, 0);
    const Vector marker(pad->pos.x, pad->pos.y, pad->pos.z + 0.2f);
    EXPECT_EQ(effectsAt("jumppad", marker), 1) << "one place effect, started at set-up";
    EXPECT_TRUE(pad->particleSystems.empty()) << "the effect is not attached";

    ASSERT_TRUE(dropOnto(pad));
    EXPECT_FLOAT_EQ(player->vel.x, 0.0f);
    EXPECT_FLOAT_EQ(player->vel.y, 400.0f) << "not an impulse: the fall and the mass do not count";
    EXPECT_EQ(soundsAt(kJumpPadSound, pad->renderpos), 1);
    play(400);
    EXPECT_GT(player->pos.y, pad->pos.y + 60.0f) << "flew up";
}

TEST_F(JumpPadLevelTest, AnyBodyIsLaunchedAndTheAdditivePadAddsAtEveryContact)
{
    Body* gib = looseBodyIn(pad, Vector(30, -20, 0));
    frame(25);
    EXPECT_FLOAT_EQ(gib->vel.x, 0.0f);
    EXPECT_FLOAT_EQ(gib->vel.y, 400.0f);

    Body* boosted = looseBodyIn(booster, Vector(50, -100, 0));
    frame(25);
    EXPECT_FLOAT_EQ(boosted->vel.x, 50.0f) << "the sideways speed stays";
    // The body started at -100, so one contact leaves 300 (gained 400) and two leave 700 (gained
    // 800). The remainder test accepts either, and the check for at least 400 rules out no
    // contact, whose remainder would also be 0.
    const float gained = boosted->vel.y + 100.0f;
    ASSERT_GE(gained, 400.0f);
    EXPECT_FLOAT_EQ(std::fmod(gained, 400.0f), 0.0f) << "400 for each contact reported";
    // Held inside, it keeps gaining, up to the speed clamp.
    boosted->setPosition(booster->pos);
    Body::updateWorldVertices(boosted);
    const float before = boosted->vel.y;
    frame(25);
    EXPECT_GT(boosted->vel.y, before);
    EXPECT_LE(std::hypot(boosted->vel.x, boosted->vel.y), kMaxBodySpeed + 0.01f);
}

// Length over all four components, as the world's speed clamp measures it.
float speedOf(const Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
}

TEST_F(JumpPadLevelTest, TheAdditivePadGrowsASpeedOnlyUpToTheSpeedClamp)
{
    // A body held in the booster for two seconds of steps (a player wedged in it, a gib caught
    // in it) gained 400 units/s at every step without end.
    Body* held = looseBodyIn(booster, Vector(0, 0, 0));
    for (int i = 0; i < 80; ++i) {
        // Put back each time, since its own speed would otherwise carry it out of the pad and end
        // the contacts.
        held->setPosition(booster->pos);
        Body::updateWorldVertices(held);
        frame(25);
        ASSERT_LE(speedOf(held->vel), kMaxBodySpeed + 0.01f) << "after " << i + 1 << " steps";
    }
    EXPECT_NEAR(held->vel.y, kMaxBodySpeed, 0.01f) << "pushed up to the clamp";

    // Straight onto the pad's own touch: a speed the level gave that is past the clamp is not
    // cut down by the pad, nor grown.
    TouchInfo info;
    info.self = booster;
    // 100 + 400 gives 500, under the clamp; 800 + 400 would give 1200 and is held at the clamp. At
    // 3000 sideways, adding 400 upward would make about 3027, so the length has to stay 3000
    // whatever the direction becomes.
    const struct {
        Vector before;
        float expected;
    } cases[] = {{Vector(0, 100, 0), 500.0f}, {Vector(0, 800, 0), kMaxBodySpeed}, {Vector(3000, 0, 0), 3000.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.toString());
        info.other = player;
        player->vel = c.before;
        booster->onTouch(&info);
        EXPECT_NEAR(speedOf(player->vel), c.expected, 0.01f);
    }
}

TEST_F(JumpPadLevelTest, TriggeredPadStopsAtOnceAndLaunchesAgainAfterItsTime)
{
    EXPECT_TRUE(gated->ison) << "\"starton\"";
    EXPECT_FALSE(latch->ison);
    EXPECT_TRUE(launches(gated));

    gated->trigger(nullptr);
    // Taken with no frame in between, so it is the time of the trigger itself. Later waits count
    // from here because the drop below uses up a second of the off time.
    const float switchedAt = gameTime();
    EXPECT_FALSE(launches(gated));
    // Off is an inert volume: no launch, no sound, whatever falls in. The launch above is heard
    // out first.
    ASSERT_TRUE(waitForMixer([&] { return soundsAt(kJumpPadSound, gated->renderpos) == 0; }));
    ASSERT_FALSE(dropOnto(gated));
    EXPECT_EQ(soundsAt(kJumpPadSound, gated->renderpos), 0);

    // Armed: a second trigger does nothing.
    gated->trigger(nullptr);
    // Had the second trigger counted, the pad would be on now or its timer would start afresh; the
    // second case shows further down, where it must be on again in time.
    EXPECT_FALSE(gated->ison);
    while (gameTime() < switchedAt + 2950.0f)
        frame(25);
    EXPECT_FALSE(launches(gated)) << "back on too early";
    // The pad acts on its timer when it thinks, every 200 ms, so it may come back as late as about
    // 3200. From 2950, another 300 reaches 3250.
    play(300);
    EXPECT_TRUE(gated->ison);
    EXPECT_FALSE(gated->triggered);
    ASSERT_TRUE(dropOnto(gated));
    EXPECT_FLOAT_EQ(player->vel.y, 400.0f);

    // "triggeronce" switches for good.
    latch->trigger(nullptr);
    // Long enough for several thinks, any of which would have switched the pad back if it still
    // followed a timer.
    play(1000);
    EXPECT_TRUE(latch->ison);
    EXPECT_TRUE(launches(latch));
}

TEST_F(JumpPadLevelTest, TriggeredPadIsRestoredFromTheSaveNotFromItsStartFlag)
{
    gated->trigger(nullptr);
    const float due = gated->untriggertime;
    run("savegame pads1");
    // The save is pending until a frame carries it out; loading before that would not find the
    // state set above.
    frame();
    ASSERT_FALSE(gameInstance.pendingSave);
    run("loadgame pads1");
    ASSERT_NO_FATAL_FAILURE(findPads());
    EXPECT_FALSE(gated->ison) << "\"starton\" put it back on";
    EXPECT_TRUE(gated->triggered);
    // The due time is an absolute game time, so it has to come back unchanged for the pad to
    // switch on when it would have without the load.
    EXPECT_FLOAT_EQ(gated->untriggertime, due);
    // The extra 250 covers one think interval of 200 and two frames of 25.
    while (gameTime() < due + 250.0f)
        frame(25);
    EXPECT_TRUE(gated->ison);
}

} // namespace
