/*
 * Plays small levels with a test player and checks when switches, messages, messengers and target
 * groups react, what they show and whom they fire. Each fixture class builds its own level in
 * objects(), where the fifth argument of fixture() names the targets and recorder objects stand at
 * the end of the chains. A recorder logs each firing with its activator in the shared list
 * TriggerRecorder::hits(), so tests clear that list before a phase whose hits they count. Objects
 * under test are placed far apart, so walking into one does not touch another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/MessageBody.h"
#include "objects/MessengerBody.h"
#include "objects/Switch.h"
#include "objects/TargetGroup.h"
#include "objects/Trigger.h"
#include "LevelObjectsTestGame.h"

namespace {

const char* kOff = "data/images/switch_off.png";
const char* kOn = "data/images/switch_on.png";

// ---- switches ----

class SwitchTest : public LevelObjectsTest {
protected:
    // Both switches fire the same recorder, so a hit has to be told apart by its activator or by
    // which switch was touched. Only the button is near enough to be reached by walking right; the
    // latch at 1000 is touched directly.
    std::vector<FixtureObject> objects() const override
    {
        FixtureObject button = fixture("switch", "button", 60, 0, "lamp",
                                       {{"untriggeredimage", kOff}, {"triggeredimage", kOn}});
        FixtureObject latch = fixture("switch", "latch", 1000, 0, "lamp",
                                      {{"untriggeredimage", kOff}, {"triggeredimage", kOn}, {"triggeronce", "true"}});
        return {button, latch, fixture("recorder", "lamp", 1100, 200)};
    }
};

TEST_F(SwitchTest, PressedSwitchClicksFiresAndShowsItsPictureUntilItDisarms)
{
    Switch* button = find<Switch>("button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->texture, kOff) << "the released picture from the start";

    // Has to come before the walk, so that the click of the first press is plays[0].
    useRecordingSound();
    ASSERT_TRUE(walkRightUntil([&] { return button->triggered; }));
    ASSERT_EQ(TriggerRecorder::hits().size(), 1u);
    EXPECT_EQ(TriggerRecorder::hits()[0].activator, button);
    EXPECT_EQ(button->texture, kOn);
    ASSERT_FALSE(recording.plays.empty());
    EXPECT_EQ(recording.plays[0].key, 33);
    EXPECT_EQ(recording.plays[0].loops, 0);
    EXPECT_NEAR(recording.plays[0].pos.x, button->renderpos.x, 0.01);

    // Held down with no timer it fires again at about every think.
    placePlayer(button->pos.x, 10);
    // Both logs are emptied together, because their sizes are compared below and must cover the
    // same hold.
    TriggerRecorder::hits().clear();
    recording.plays.clear();
    holdPlayerFor(1000);
    // Four to six hits in a hold of 1000 mean one press about every 170 to 250. A range is used
    // because the count depends on where the thinks fall within the hold.
    EXPECT_GE(TriggerRecorder::hits().size(), 4u);
    EXPECT_LE(TriggerRecorder::hits().size(), 6u);
    EXPECT_EQ(recording.plays.size(), TriggerRecorder::hits().size()) << "one click per press";
    EXPECT_EQ(button->texture, kOn);

    // Let go: released picture at the next think, and nothing fires.
    placePlayer(-300, 10);
    TriggerRecorder::hits().clear();
    // 400 is longer than the gap between two presses measured above, so a think that can release
    // the button falls within it.
    holdPlayerFor(400);
    EXPECT_FALSE(button->triggered);
    EXPECT_EQ(button->texture, kOff);
    // The id has to go back to -1 with the change of picture, so that no id of the pressed picture
    // is left beside the released path.
    EXPECT_EQ(button->textureId, -1);
    EXPECT_TRUE(TriggerRecorder::hits().empty());
}

TEST_F(SwitchTest, ALatchStaysPressedThroughASaveAndIgnoresTriggers)
{
    Switch* latch = find<Switch>("latch");
    ASSERT_NE(latch, nullptr);
    latch->trigger(player);
    EXPECT_FALSE(latch->triggered) << "a switch ignores triggers";
    // Touched twice in a row: the second touch must add no hit, since "triggeronce" allows a
    // single firing.
    touchByPlayer(latch);
    touchByPlayer(latch);
    EXPECT_EQ(TriggerRecorder::hits().size(), 1u);
    // Longer than the 400 after which the plain button was released, so a latch that wrongly let
    // go would be seen here.
    holdPlayerFor(600);
    EXPECT_TRUE(latch->triggered);

    run("savegame latched");
    frame();
    run("loadgame latched");
    // Looked up again by name: the pointer from before the load is not used past it.
    Switch* restored = find<Switch>("latch");
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->triggered);
    EXPECT_EQ(restored->texture, kOn) << "pressed for good, so it still looks pressed";
}

// ---- messages ----

class MessageTest : public LevelObjectsTest {
protected:
    // Sign and herald both name the bell, so an empty hit list proves that neither of them fired.
    // "hush" reaches the sign by a trigger while the player is still far from it.
    std::vector<FixtureObject> objects() const override
    {
        FixtureObject sign = fixture("messagebody", "sign", 60, 0, "bell",
                                     {{"message", "Mind the gap"}, {"untriggertimer", "1000"}});
        resized(sign, 40, 60);
        return {sign,
                fixture("trigger", "hush", 1000, 0, "sign"),
                fixture("messengerbody", "herald", 1000, 100, "bell",
                        {{"message", "Twice"}, {"untriggertimer", "5000"}}),
                fixture("recorder", "bell", 1100, 200)};
    }
};

TEST_F(MessageTest, WalkingIntoAMessageShowsItAndFiresItsTargets)
{
    MessageBody* sign = find<MessageBody>("sign");
    ASSERT_NE(sign, nullptr);
    ASSERT_TRUE(walkRightUntil([&] { return sign->triggered; }));
    EXPECT_EQ(announced(), "Mind the gap");
    ASSERT_EQ(TriggerRecorder::hits().size(), 1u);
    // The target sees the sign as the activator, not the player who walked into it.
    EXPECT_EQ(TriggerRecorder::hits()[0].activator, sign);
}

TEST_F(MessageTest, ATriggeredMessageStaysSilentUntilItDisarms)
{
    MessageBody* sign = find<MessageBody>("sign");
    Trigger* hush = find<Trigger>("hush");
    ASSERT_TRUE(sign && hush);
    touchByPlayer(hush);
    EXPECT_TRUE(sign->triggered);
    EXPECT_TRUE(announced().empty()) << "a trigger shows nothing";

    // Read right after the sign was set off. The hold of 800 stays below its timer of 1000, so the
    // player stands in an armed sign and must see nothing.
    const float silencedAt = gameTime();
    placePlayer(sign->pos.x, 20);
    holdPlayerFor(800);
    EXPECT_TRUE(announced().empty());
    EXPECT_TRUE(TriggerRecorder::hits().empty());

    // Short steps stop the wait at the first text, before the sign could fire twice. 40 steps of
    // 25 add at most 1000, so the sign has until about 1800 after being silenced.
    for (int i = 0; i < 40 && announced().empty(); ++i)
        holdPlayerFor(25);
    EXPECT_EQ(announced(), "Mind the gap");
    EXPECT_GE(gameTime(), silencedAt + 1000);
    EXPECT_EQ(TriggerRecorder::hits().size(), 1u);
}

TEST_F(MessageTest, AMessengerSpeaksAtEveryTriggerButNotToThePlayer)
{
    MessengerBody* herald = find<MessengerBody>("herald");
    ASSERT_NE(herald, nullptr);
    touchByPlayer(herald);
    EXPECT_TRUE(announced().empty());
    EXPECT_FALSE(herald->triggered);

    // The second round comes one frame after the first, far inside the timer of 5000, so the
    // herald is still triggered and must speak all the same.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Without this the text of the first round would satisfy the check in the second.
        clearAnnouncement();
        herald->trigger(nullptr);
        EXPECT_EQ(announced(), "Twice");
        EXPECT_TRUE(herald->triggered);
        frame();
    }
    EXPECT_TRUE(TriggerRecorder::hits().empty()) << "a messenger fires no targets";
}

// ---- target groups ----

class TargetGroupTest : public LevelObjectsTest {
protected:
    std::vector<FixtureObject> objects() const override
    {
        std::vector<FixtureObject> list = {
            // begin -> outer -> (inner -> two recorders of one name), near
            fixture("trigger", "begin", 1000, 0, "outer"),
            fixture("targetgroup", "outer", 1000, 100, "inner,near"),
            fixture("targetgroup", "inner", 1000, 200, "twin"),
            fixture("recorder", "twin", 1100, 100),
            fixture("recorder", "twin", 1100, 140),
            fixture("recorder", "near", 1100, 180),
            // loop -> a -> b -> (a, c); c -> (c, a, end); a diamond below: d -> (l, r) -> bottom
            fixture("trigger", "loop", 1000, 300, "ringa,diamond"),
            fixture("targetgroup", "ringa", 1000, 400, "ringb"),
            fixture("targetgroup", "ringb", 1000, 500, "ringa,ringc"),
            fixture("targetgroup", "ringc", 1000, 600, "ringc,ringa,end"),
            fixture("targetgroup", "diamond", 900, 400, "left,right"),
            fixture("targetgroup", "left", 900, 500, "bottom"),
            fixture("targetgroup", "right", 900, 600, "bottom"),
            fixture("targetgroup", "bottom", 900, 700, "floorlamp"),
            fixture("recorder", "end", 1100, 300),
            fixture("recorder", "floorlamp", 1100, 400),
        };
        return list;
    }
};

TEST_F(TargetGroupTest, GroupsPassOnTheActivatorTheyReceived)
{
    Trigger* start = find<Trigger>("begin");
    TargetGroup* outer = find<TargetGroup>("outer");
    ASSERT_TRUE(start && outer);
    // A group does its relaying inside trigger() and needs no think of its own.
    EXPECT_FALSE(outer->thinks);

    touchByPlayer(start);
    // The order is depth first: "outer" names "inner" before "near", and the relay through "inner"
    // reaches both twins before "near" gets its turn.
    EXPECT_EQ(hitNames(), (std::vector<std::string>{"twin", "twin", "near"}));
    for (const TriggerRecorder::Hit& hit : TriggerRecorder::hits())
        EXPECT_EQ(hit.activator, start) << hit.idname << " sees the trigger, not a group";

    // A group relays again and again.
    outer->trigger(player);
    outer->trigger(player);
    // Three hits from the touch and three from each direct trigger: 3 + 3 + 3 = 9.
    EXPECT_EQ(TriggerRecorder::hits().size(), 9u);
    EXPECT_EQ(TriggerRecorder::hits().back().activator, player);
}

// A group relays at most once in a chain. From "ringa" the chain goes to "ringb", whose way back
// to "ringa" stops; "ringc" then finds itself and "ringa" used up and fires only "end". In the
// diamond "left" uses up "bottom", so "right" adds no second "floorlamp", although no loop is
// involved there.
TEST_F(TargetGroupTest, GroupsThatLeadBackToThemselvesRelayOncePerChain)
{
    Trigger* loop = find<Trigger>("loop");
    ASSERT_NE(loop, nullptr);
    touchByPlayer(loop);
    EXPECT_EQ(hitNames(), (std::vector<std::string>{"end", "floorlamp"}))
        << "the ring ends, and the diamond's bottom relays once";

    // The next firing is a new chain and goes round again.
    holdPlayerFor(300);
    // Emptied after the hold, so the list below comes from the second touch alone.
    TriggerRecorder::hits().clear();
    touchByPlayer(loop);
    EXPECT_EQ(hitNames(), (std::vector<std::string>{"end", "floorlamp"}));
}

} // namespace
