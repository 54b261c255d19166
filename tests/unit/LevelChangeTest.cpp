#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/console/GameVar.h"
#include "frontend/gui/GUIManager.h"
#include "frontend/menus/CutSceneFrame.h"
#include "gameplay/Player.h"
#include "objects/LevelChange.h"
#include "LevelObjectsTestGame.h"

namespace {

TEST(LevelTimeLine, SecondsInTheGeneralFormWithSixDigits)
{
    struct Case {
        float milliseconds;
        const char* seconds;
    } cases[] = {
        {12000, "12"}, {12345, "12.345"}, {500, "0.5"}, {0, "0"}, {1234567, "1234.57"}, {123456792.0f, "123457"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        EXPECT_EQ(levelTimeLine("cave", "slot1", c.milliseconds, 7),
                  std::string("cave : slot1 : ") + c.seconds + " : Cash: 7");
    }
}

// ---- exits in a running level ----

class LevelChangeTest : public LevelObjectsTest {
protected:
    std::vector<FixtureObject> objects() const override
    {
        FixtureObject exit = fixture("levelchange", "exit", 60, 0, "",
                                     {{"leveltarget", "second"}, {"targetspawn", "arrival"}});
        resized(exit, 32, 64);
        return {exit,
                fixture("levelchange", "twice", 1000, 0, "", {{"leveltarget", "second.xml"}}),
                fixture("levelchange", "story", 1000, 100, "",
                        {{"iscutscene", "true"}, {"cutscene", "data/cutscenes/ending.xml"},
                         {"leveltarget", "second"}}),
                fixture("battery", "crate", 1000, 200)};
    }

    void prepareFiles() override
    {
        FixtureObject arrival = fixture("spawnpoint", "arrival", 500, 1);
        writeFile("maps/second.xml", groundLevel({arrival, fixture("recorder", "marker", 900, 0)}));
        writeFile("data/cutscenes/ending.xml", "<cutscene onend=\"none\"><p/><p/></cutscene>");
    }

    void record(const char* value) { setGameVar("recordleveltimes", value); }
};

TEST_F(LevelChangeTest, WalkingIntoTheExitWritesOneLineAndLoadsTheNextLevel)
{
    LevelChange* exit = find<LevelChange>("exit");
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->bodyKind, 5);
    EXPECT_EQ(exit->leveltarget, "second.xml");
    EXPECT_EQ(exit->targetspawn, "arrival");
    record("1");
    const std::string header = levelTimes();
    gameInstance.saveName = "hero";
    player->properties.cash = 42;

    // The change waits for the next frame; the touches before it ask again but write once.
    ASSERT_TRUE(walkRightUntil([] { return gameInstance.pendingLevelChange; }));
    const float leftAt = gameTime();
    touchByPlayer(exit);
    touchByPlayer(exit);
    EXPECT_EQ(gameInstance.pendingLevelName, "second.xml");
    EXPECT_EQ(gameInstance.pendingSpawnName, "arrival");

    frame();
    EXPECT_FALSE(gameInstance.pendingLevelChange);
    EXPECT_EQ(gameInstance.currentLevelName, "second.xml");
    EXPECT_NE(findByIdName("marker"), nullptr) << "the second level is loaded";
    EXPECT_NEAR(player->pos.x, 508, 1) << "at the named spawn point";

    const std::string written = levelTimes().substr(header.size());
    const std::string prefix = "fixture : hero : ";
    ASSERT_EQ(written.compare(0, prefix.size(), prefix), 0) << written;
    EXPECT_EQ(written.find('\n'), written.size() - 1) << "exactly one line: " << written;
    const float seconds = std::stof(written.substr(prefix.size()));
    EXPECT_NEAR(seconds, leftAt / 1000.0f, 0.1f);
    EXPECT_NE(written.find(" : Cash: 42\n"), std::string::npos) << written;
}

TEST_F(LevelChangeTest, ThePlayerWhoFliesIntoTheExitArrivesStandingStill)
{
    LevelChange* exit = find<LevelChange>("exit");
    ASSERT_NE(exit, nullptr);
    touchByPlayer(exit);
    ASSERT_TRUE(gameInstance.pendingLevelChange);
    // At full thrust into the exit: the next level must not start with him flying on.
    player->vel.setXYZ(400, 150, 0);
    player->frozenvel = player->vel;
    frame();
    ASSERT_EQ(gameInstance.currentLevelName, "second.xml");
    EXPECT_FLOAT_EQ(player->vel.x, 0);
    EXPECT_FLOAT_EQ(player->vel.y, 0);
    EXPECT_FLOAT_EQ(player->frozenvel.x, 0);
    EXPECT_FLOAT_EQ(player->frozenvel.y, 0);
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_NEAR(player->pos.x, 508, 2) << "he stays on the spawn point";
}

TEST_F(LevelChangeTest, NoLineUnlessLevelTimesAreRecorded)
{
    LevelChange* exit = find<LevelChange>("exit");
    ASSERT_NE(exit, nullptr);
    for (const char* value : {"0", "-1", "off"}) {
        SCOPED_TRACE(value);
        record(value);
        const std::string before = levelTimes();
        touchByPlayer(exit);
        EXPECT_TRUE(gameInstance.pendingLevelChange);
        EXPECT_EQ(levelTimes(), before);
        gameInstance.pendingLevelChange = false;
    }
}

TEST_F(LevelChangeTest, OnlyThePlayerLeavesAndANameWithXmlFindsTheSameLevel)
{
    LevelChange* exit = find<LevelChange>("exit");
    LevelChange* twice = find<LevelChange>("twice");
    ASSERT_TRUE(exit && twice);
    touchBy(exit, find<Body>("crate"));
    EXPECT_FALSE(gameInstance.pendingLevelChange) << "a pushed body passes through";

    EXPECT_EQ(twice->leveltarget, "second.xml");
    touchByPlayer(twice);
    StdoutCapture out;
    frame();
    EXPECT_EQ(out.text().find("Could not load level file"), std::string::npos) << out.text();
    EXPECT_EQ(gameInstance.currentLevelName, "second.xml");
    EXPECT_NE(findByIdName("marker"), nullptr) << "the second level is loaded";
}

TEST_F(LevelChangeTest, ACutSceneExitShowsTheViewerInsteadOfLoadingALevel)
{
    CutSceneFrame* viewer = new CutSceneFrame();
    gameInstance.getGUIManager()->root.addChild(viewer);
    viewer->visible = false;
    LevelChange* story = find<LevelChange>("story");
    ASSERT_NE(story, nullptr);
    EXPECT_TRUE(story->iscutscene);

    record("1");
    const std::string header = levelTimes();
    {
        StdoutCapture quiet;
        touchByPlayer(story);
    }
    EXPECT_FALSE(gameInstance.pendingLevelChange) << "the level target is ignored";
    EXPECT_TRUE(viewer->visible);
    EXPECT_EQ(viewer->pages.size(), 2u) << "the scene named by the exit";
    EXPECT_FALSE(gameInstance.levelActive) << "the level waits behind the viewer";
    EXPECT_EQ(gameInstance.inputManager.currentTarget, "gui");

    // The player touches the exit several times in the step that started the scene.
    viewer->nextPage();
    {
        StdoutCapture quiet;
        touchByPlayer(story);
        touchByPlayer(story);
    }
    EXPECT_EQ(viewer->currentPage, 1) << "the scene is not started again";
    const std::string written = levelTimes().substr(header.size());
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << "one line for one exit: " << written;
}

TEST_F(LevelChangeTest, AfterASceneThatLoadsNoLevelThePlayerStepsOffTheExitBeforeItPlaysAgain)
{
    CutSceneFrame* viewer = new CutSceneFrame();
    gameInstance.getGUIManager()->root.addChild(viewer);
    viewer->visible = false;
    LevelChange* story = find<LevelChange>("story");
    ASSERT_NE(story, nullptr);
    const auto touchQuietly = [&] {
        StdoutCapture quiet;
        touchByPlayer(story);
    };
    touchQuietly();
    ASSERT_TRUE(viewer->visible);
    viewer->runEndAction();  // "none": back to the menu
    gameInstance.inputManager.hideGUI();  // "Resume Game"
    ASSERT_TRUE(gameInstance.levelActive);

    // Back in the level, still on the exit.
    for (int i = 0; i < 10; ++i) {
        frame();
        touchQuietly();
    }
    // (The clock stands while a scene shows: the wait below would never end.)
    ASSERT_FALSE(viewer->visible) << "the scene played again while the player stood on the exit";
    EXPECT_TRUE(gameInstance.levelActive);

    // Off the exit a while, then back on it: the scene plays again.
    holdPlayerFor(1000);
    touchQuietly();
    EXPECT_TRUE(viewer->visible);
    EXPECT_FALSE(gameInstance.levelActive);
}

TEST_F(LevelChangeTest, StandingOnACutSceneExitAfterItsSceneWritesNoMoreLevelTimes)
{
    CutSceneFrame* viewer = new CutSceneFrame();
    gameInstance.getGUIManager()->root.addChild(viewer);
    viewer->visible = false;
    LevelChange* story = find<LevelChange>("story");
    ASSERT_NE(story, nullptr);
    record("1");
    const std::string header = levelTimes();
    const auto touchQuietly = [&] {
        StdoutCapture quiet;
        touchByPlayer(story);
    };
    touchQuietly();
    ASSERT_TRUE(viewer->visible);
    viewer->runEndAction();
    gameInstance.inputManager.hideGUI();
    for (int i = 0; i < 10; ++i) {
        frame();
        touchQuietly();
    }
    const std::string written = levelTimes().substr(header.size());
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << "one line for one scene: " << written;
}

// The spot where the player arrives lies inside an exit: here an exit over the start point
// that leads back to this level's start.
class ArrivalOnExitTest : public LevelObjectsTest {
protected:
    std::vector<FixtureObject> objects() const override
    {
        FixtureObject exit = fixture("levelchange", "exit", -16, 0, "",
                                     {{"leveltarget", "fixture"}, {"targetspawn", "start"}});
        return {resized(exit, 32, 32)};
    }

    // Whether frames over `milliseconds` with the player standing where he is ask for no
    // change. Frames longer than a quarter of a second are a slow machine's: the world steps
    // a quarter of a second in each, the game clock the whole frame.
    bool staysFor(float milliseconds, float frameMilliseconds = 25.0f)
    {
        for (float t = 0; t < milliseconds; t += frameMilliseconds) {
            frame(frameMilliseconds);
            if (gameInstance.pendingLevelChange || gameInstance.overlay)
                return false;
        }
        return true;
    }
};

TEST_F(ArrivalOnExitTest, ThePlayerPutOnAnExitLeavesOnlyAfterSteppingOffIt)
{
    setGameVar("recordleveltimes", "1");
    const std::string header = levelTimes();
    // The level would load again at every frame, the player never getting to play.
    EXPECT_TRUE(staysFor(1000)) << "left the level he was put into";
    EXPECT_TRUE(staysFor(2000, 400.0f)) << "left when the frames slowed down";
    EXPECT_EQ(levelTimes(), header);

    // A save game made on the exit does not send him on when it is loaded.
    run("savegame onexit");
    frame();
    ASSERT_FALSE(gameInstance.pendingSave);
    {
        StdoutCapture quiet;
        run("loadgame onexit");
    }
    ASSERT_TRUE(gameInstance.levelLoaded);
    EXPECT_TRUE(staysFor(1000)) << "left again at the load of a save made on the exit";

    // Off it a while and back: the exit leads on.
    placePlayer(300, 9);
    EXPECT_TRUE(staysFor(500));
    placePlayer(0, 9);
    EXPECT_TRUE(playUntil(500, [] { return gameInstance.pendingLevelChange; }));
    EXPECT_EQ(gameInstance.pendingLevelName, "fixture.xml");
    EXPECT_NE(levelTimes(), header);
}

} // namespace
