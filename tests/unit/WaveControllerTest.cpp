#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/WaveController.h"
#include "LevelObjectsTestGame.h"

namespace {

// ---- wave controller ----

class WaveControllerTest : public LevelObjectsTest {
protected:
    std::vector<FixtureObject> objects() const override
    {
        return {fixture("wavecontroller", "waves", 1000, 0, "", {{"wavefile", "data/waves/test.xml"}}),
                fixture("wavecontroller", "lost", 1000, 40, "", {{"wavefile", "data/waves/none.xml"}}),
                fixture("wavecontroller", "empty", 1000, 80, "", {{"wavefile", "data/waves/empty.xml"}}),
                fixture("wavecontroller", "again", 1000, 120, "", {{"wavefile", "data/waves/again.xml"}}),
                fixture("recorder", "first", 1100, 0),
                fixture("recorder", "twin", 1100, 40),
                fixture("recorder", "second", 1100, 80),
                fixture("recorder", "twin", 1100, 120),
                fixture("recorder", "late", 1100, 160),
                fixture("recorder", "text", 1100, 200),
                // One name for the controller, a static recorder after it and an entity one.
                fixture("wavecontroller", "loop", 1000, 160, "", {{"wavefile", "data/waves/loop.xml"}}),
                staticRecorder("loop", 1100, 240),
                fixture("recorder", "loop", 1100, 280),
                // A trip wire with the default timer, away from the start.
                FixtureObject("trigger", "tripwire", 400, 0, 440, 64, {}, "waves")};
    }

    static FixtureObject staticRecorder(const std::string& idname, float x, float y)
    {
        FixtureObject o = fixture("recorder", idname, x, y);
        o.entity = "false";
        return o;
    }

    void prepareFiles() override
    {
        // Out of time order on purpose; "Late" differs from "late" only in case.
        writeFile("data/waves/test.xml", "<wave>"
                                         "<event time=\"400\" target=\"second\"/>"
                                         "<event time=\"0\" target=\"first\"/>"
                                         "<event time=\"400\" target=\"twin\"/>"
                                         "<note time=\"0\" target=\"first\"/>"
                                         "<event time=\"1000\" target=\"late\"/>"
                                         "<event time=\"1000\" target=\"Late\"/>"
                                         "<event time=\"soon\" target=\"text\"/>"
                                         "<event time=\"0\" target=\"nobody\"/>"
                                         "<event time=\"0\"/>"
                                         "</wave>");
        // Its first event triggers the controller itself; the second is due in the same think.
        writeFile("data/waves/again.xml", "<wave>"
                                          "<event time=\"300\" target=\"again\"/>"
                                          "<event time=\"301\" target=\"first\"/>"
                                          "</wave>");
        writeFile("data/waves/loop.xml", "<wave>"
                                         "<event time=\"300\" target=\"loop\"/>"
                                         "<event time=\"301\" target=\"first\"/>"
                                         "</wave>");
        writeFile("data/waves/empty.xml", "<wave><pause time=\"0\" target=\"first\"/></wave>");
    }

    WaveController* waves() { return find<WaveController>("waves"); }

    // The controller among the bodies that share its name.
    WaveController* controllerNamed(const std::string& idname)
    {
        for (Body* body : gameInstance.bodies) {
            auto* controller = dynamic_cast<WaveController*>(body);
            if (controller && controller->idname == idname)
                return controller;
        }
        return nullptr;
    }

    // Frames until game time is at least `elapsed` ms after `from`.
    void playUntilElapsed(float from, float elapsed)
    {
        while (gameTime() < from + elapsed)
            frame();
    }
};

TEST_F(WaveControllerTest, EventsFireInTimeOrderAtTheThinksAfterTheirTimes)
{
    WaveController* controller = waves();
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->active);
    EXPECT_EQ(controller->events.size(), 6u) << "first, second, both twins, late and text; no others";

    play(1000);
    EXPECT_TRUE(TriggerRecorder::hits().empty()) << "nothing before the controller is triggered";

    controller->trigger(nullptr);
    const float start = controller->starttime;
    EXPECT_TRUE(controller->active);
    EXPECT_NEAR(start, gameTime(), 0.01);
    EXPECT_TRUE(TriggerRecorder::hits().empty()) << "time 0 waits for the next think";

    playUntilElapsed(start, 1400);
    EXPECT_EQ(hitNames(), (std::vector<std::string>{"first", "text", "second", "twin", "twin", "late"}));
    const auto& hits = TriggerRecorder::hits();
    ASSERT_EQ(hits.size(), 6u);
    for (const TriggerRecorder::Hit& hit : hits)
        EXPECT_EQ(hit.activator, controller) << hit.idname;
    // A think comes every 200 ms: each event waits at most that long after its time.
    EXPECT_GT(hits[0].time - start, 0.0f);
    EXPECT_LE(hits[0].time - start, 225.0f);
    EXPECT_GT(hits[2].time - start, 400.0f);
    EXPECT_LE(hits[2].time - start, 625.0f);
    EXPECT_EQ(hits[2].time, hits[4].time) << "equal times fire in one think";
    EXPECT_GT(hits[5].time - start, 1000.0f);
    EXPECT_TRUE(controller->events.empty());

    play(1000);
    EXPECT_EQ(hits.size(), 6u) << "each event fires once";
}

TEST_F(WaveControllerTest, APlayerWaitingInTheTriggerThatStartedItDoesNotHoldTheWaveBack)
{
    WaveController* controller = waves();
    Body* tripwire = findByIdName("tripwire");
    ASSERT_TRUE(controller && tripwire);
    // He walks in and waits there: the trigger fires again at every disarm, five times a second.
    placePlayer(tripwire->pos.x, tripwire->pos.y - 20);
    for (int i = 0; i < 10 && !controller->active; ++i)
        frame();
    ASSERT_TRUE(controller->active);
    const float start = controller->starttime;
    holdPlayerFor(1400);
    EXPECT_EQ(hitNames(), (std::vector<std::string>{"first", "text", "second", "twin", "twin", "late"}))
        << "the wave ran on from his arrival";
    EXPECT_FLOAT_EQ(controller->starttime, start);

    // Out and in again is a new trigger, which starts the clock again as any other does.
    placePlayer(tripwire->pos.x - 200, tripwire->pos.y - 20);
    holdPlayerFor(800);
    placePlayer(tripwire->pos.x, tripwire->pos.y - 20);
    for (int i = 0; i < 10 && !(controller->starttime > start + 1400); ++i)
        frame();
    EXPECT_GT(controller->starttime, start + 1400);
}

TEST_F(WaveControllerTest, ASecondTriggerDelaysWhatIsStillPending)
{
    WaveController* controller = waves();
    ASSERT_NE(controller, nullptr);
    controller->trigger(nullptr);
    playUntilElapsed(controller->starttime, 700);
    ASSERT_EQ(TriggerRecorder::hits().size(), 5u) << "all but the late one";

    controller->trigger(nullptr);
    const float restart = controller->starttime;
    playUntilElapsed(restart, 900);
    EXPECT_EQ(TriggerRecorder::hits().size(), 5u) << "the late one counts from the new trigger";
    playUntilElapsed(restart, 1300);
    ASSERT_EQ(TriggerRecorder::hits().size(), 6u);
    EXPECT_GT(TriggerRecorder::hits().back().time - restart, 1000.0f);
}

TEST_F(WaveControllerTest, AnEventThatTriggersItsOwnControllerDelaysTheRestOfThatThinkToo)
{
    WaveController* controller = find<WaveController>("again");
    ASSERT_NE(controller, nullptr);
    controller->trigger(nullptr);
    const float start = controller->starttime;
    while (controller->starttime == start && gameTime() < start + 1000.0f)
        frame();
    const float restart = controller->starttime;
    ASSERT_GT(restart, start) << "the first event triggered the controller again";
    EXPECT_TRUE(TriggerRecorder::hits().empty()) << "the event at 301 fired by the old start";
    playUntilElapsed(restart, 600);
    ASSERT_EQ(hitNames(), (std::vector<std::string>{"first"}));
    EXPECT_GT(TriggerRecorder::hits()[0].time - restart, 301.0f);
}

TEST_F(WaveControllerTest, AWaveFileThatCannotBeReadOrHoldsNoEventsNeverFires)
{
    WaveController* lost = find<WaveController>("lost");
    WaveController* empty = find<WaveController>("empty");
    ASSERT_TRUE(lost && empty);
    EXPECT_TRUE(lost->events.empty());
    EXPECT_TRUE(empty->events.empty());
    lost->trigger(nullptr);
    empty->trigger(nullptr);
    play(600);
    EXPECT_TRUE(TriggerRecorder::hits().empty());

    StdoutCapture out;
    run("map fixture");
    EXPECT_NE(out.text().find("Could not load wave file: data/waves/none.xml"), std::string::npos) << out.text();
}

// A save taken in the middle of a wave: after loading it, what had fired does not fire again
// and what was due but not yet fired is not lost.
TEST_F(WaveControllerTest, ASaveInTheMiddleOfAWaveCarriesOnWhereItStopped)
{
    WaveController* controller = waves();
    ASSERT_NE(controller, nullptr);
    controller->trigger(nullptr);
    playUntilElapsed(controller->starttime, 250);
    ASSERT_EQ(hitNames(), (std::vector<std::string>{"first", "text"}));

    // The three at 400 come due, but the next think is held off until after the save.
    controller->nextthink = gameTime() + 300;
    playUntilElapsed(controller->starttime, 420);
    ASSERT_EQ(TriggerRecorder::hits().size(), 2u);
    run("savegame midwave");
    frame();
    ASSERT_TRUE(fileExists("saves/midwave.xml"));
    const float savedStart = controller->starttime;

    // Time passes before the load, as it does for a player who plays on and dies.
    play(3000);
    TriggerRecorder::hits().clear();
    run("loadgame midwave");
    WaveController* restored = waves();
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->active);
    EXPECT_FLOAT_EQ(restored->starttime, savedStart);
    EXPECT_EQ(restored->events.size(), 4u) << "second, both twins and late are still pending";

    play(1500);
    EXPECT_EQ(hitNames(), (std::vector<std::string>{"second", "twin", "twin", "late"}));
}

TEST_F(WaveControllerTest, ASaveAfterASecondTriggerDoesNotReplayTheEarlyEvents)
{
    WaveController* controller = waves();
    ASSERT_NE(controller, nullptr);
    controller->trigger(nullptr);
    playUntilElapsed(controller->starttime, 700);
    ASSERT_EQ(TriggerRecorder::hits().size(), 5u);
    controller->trigger(nullptr);
    playUntilElapsed(controller->starttime, 300);
    run("savegame retriggered");
    frame();

    TriggerRecorder::hits().clear();
    run("loadgame retriggered");
    play(1500);
    EXPECT_EQ(hitNames(), (std::vector<std::string>{"late"})) << "the events at 400 had fired already";
}

// An event whose first receiver is its own controller leaves the later receivers waiting from
// the new start; a save then must bring back those receivers only, although the load files the
// static one ahead of the controller.
TEST_F(WaveControllerTest, ASaveAfterAnEventRestartedItsControllerKeepsTheReceiversItHadReached)
{
    WaveController* controller = controllerNamed("loop");
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->events.size(), 4u);
    controller->trigger(nullptr);
    const float start = controller->starttime;
    while (controller->starttime == start && gameTime() < start + 1000.0f)
        frame();
    ASSERT_GT(controller->starttime, start) << "the event at 300 triggered its controller";
    ASSERT_TRUE(TriggerRecorder::hits().empty());
    const float restart = controller->starttime;
    run("savegame looped");
    frame();
    const std::string saved = readFile("saves/looped.xml");
    EXPECT_NE(saved.find("pendingevents=\"0:-1,0:"), std::string::npos) << saved;

    play(2000);
    const std::vector<std::string> unsaved = hitNames();
    ASSERT_EQ(unsaved, (std::vector<std::string>{"loop", "loop", "first"}));
    EXPECT_FLOAT_EQ(controller->starttime, restart) << "the controller is reached once";

    TriggerRecorder::hits().clear();
    run("loadgame looped");
    WaveController* restored = controllerNamed("loop");
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->events.size(), 3u) << "both recorders and first";
    play(2000);
    EXPECT_FLOAT_EQ(restored->starttime, restart) << "the load triggered the controller again";
    ASSERT_EQ(hitNames(), unsaved);
    EXPECT_LE(TriggerRecorder::hits().back().time - restart, 525.0f);
}

// A save written before the pending events were stored: the controller drops what lay before
// the saved clock at its first think after the load, not what lay before the clock of the game
// that was running when the load began.
TEST_F(WaveControllerTest, ASaveWithoutItsPendingEventsDropsAgainstTheSavedClock)
{
    WaveController* controller = waves();
    ASSERT_NE(controller, nullptr);
    controller->trigger(nullptr);
    playUntilElapsed(controller->starttime, 250);
    ASSERT_EQ(TriggerRecorder::hits().size(), 2u);
    run("savegame older");
    frame();
    std::string saved = readFile("saves/older.xml");
    for (std::string::size_type at; (at = saved.find(" pendingevents=\"")) != std::string::npos;)
        saved.erase(at, saved.find('"', saved.find('"', at) + 1) + 1 - at);
    writeFile("saves/older.xml", saved);

    // Far past every event when the load starts.
    play(3000);
    TriggerRecorder::hits().clear();
    run("loadgame older");
    play(1500);
    EXPECT_EQ(hitNames(), (std::vector<std::string>{"second", "twin", "twin", "late"}));
}

} // namespace
