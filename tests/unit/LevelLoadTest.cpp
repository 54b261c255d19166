/*
 * Loads, unloads and swaps levels through the global gameInstance, then checks the body lists,
 * console lines, overlay and input target that result. The fixture works in a temporary copy of
 * the game directory, so relative paths such as maps/cave.xml resolve there and tests can write
 * their own levels. Tests act through run(), which executes console commands, or call gameInstance
 * directly, and let time pass with frame(), which moves a fake clock before running one frame.
 * Because gameInstance outlives each test, SetUp brings its shared state to a known start and
 * TearDown puts it back while the fixture's own objects still exist.
 */
#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/console/CommandInterpreter.h"
#include "core/console/ConLine.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/input/InputManager.h"
#include "core/util/BasicTimer.h"
#include "core/world/Body.h"
#include "frontend/gui/GUIManager.h"
#include "frontend/menus/CutSceneFrame.h"
#include "presentation/fx/OverlayEffect.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/SimpleFadeOverlay.h"
#include "presentation/render/Frustum.h"
#include "support/NullRenderer.h"
#include "support/TestFiles.h"

namespace {

// Records its own address when destroyed, which lets a test tell a body that was deleted from one
// merely dropped from the lists. The set belongs to the test and has to outlive the body; its
// addresses are only for comparing, since the bodies behind them are gone.
class TrackedBody : public Body {
public:
    explicit TrackedBody(std::set<const Body*>* deletedBodies) : deleted(deletedBodies) {}
    ~TrackedBody() override { deleted->insert(this); }
    std::set<const Body*>* deleted;
};

// The real gameInstance loading the shipped levels from a copy of the run directory; only the
// renderer is a stand-in, since nothing here needs a window.
class LevelLoadTest : public ::testing::Test {
protected:
    // The order matters: the working directory is switched before the game variables are read by
    // relative path, and old commands and variables are cleared before new ones are loaded and
    // registered.
    void SetUp() override
    {
        copyGameDir(dir.path());
        cwd.reset(new ScopedWorkingDir(dir.path()));
        clearCommands();
        clearGameVars();
        loadGameVars("data/gamevars.xml");
        // The clock reads this fixture's ticks through a captured this, so TearDown has to remove
        // it before the fixture is destroyed.
        setTickSource([this] { return ticks; });
        savedRenderer = gameInstance.renderer;
        gameInstance.renderer = &nullRenderer;
        // The view looks along z at (80, 9), the place where the cave's "start" spawn point puts
        // the player.
        view.setup(45.0f, 640.0f / 480.0f, 1.0f, 10000.0f);
        view.update(Vector(80, 9, -256), Vector(80, 9, 0), Vector(0, 1, 0));
        nullRenderer.view = &view;
        particleManager.setRenderer(&nullRenderer);
        particleManager.addDefaultDefinition();
        // Console lines go to the newest console; other tests may have made and dropped theirs.
        savedConsole = gameInstance.console;
        gameInstance.console = new Console();
        gameInstance.registerCommands();
        // Lines written during the setup are dropped, so consoleHas finds only what the test
        // itself caused.
        gameInstance.console->lines.clear();
        // Starting with the GUI shown and holding the input makes the switch to the game visible
        // when a level loads.
        gameInstance.guiManager->shown = true;
        gameInstance.inputManager.setCurrentTarget("gui");
    }

    // The level is unloaded first, while the renderer, the particle manager and the player it may
    // touch are still in place.
    void TearDown() override
    {
        gameInstance.unloadLevel();
        gameInstance.deleteOverlay();
        // A change still queued when a test stops early would otherwise be carried out by the next
        // test's first frame.
        gameInstance.pendingLevelChange = false;
        gameInstance.pendingLevelName.clear();
        gameInstance.pendingSpawnName.clear();
        gameInstance.currentLevelName.clear();
        gameInstance.paused = false;
        gameInstance.timer.paused = false;
        // The player is owned by playerBody and dies with the fixture, so the game must not keep
        // its pointer.
        gameInstance.player = nullptr;
        gameInstance.renderer = savedRenderer;
        // nullRenderer is a member of this fixture, so the particle manager must let go of it
        // here.
        particleManager.setRenderer(nullptr);
        particleManager.shutdown();
        gameInstance.guiManager->shown = true;
        delete gameInstance.console;
        gameInstance.console = savedConsole;
        gameInstance.inputManager.setCurrentTarget("");
        // These pointers are dropped along with the commands and game variables cleared below, so
        // the next test starts with none of them set.
        gameInstance.chasecam = gameInstance.gravity = gameInstance.frustumcull = nullptr;
        gameInstance.frustumcull2 = gameInstance.collideoutsidefrustum = gameInstance.drawgrid = nullptr;
        gameInstance.drawboundingspheres = gameInstance.drawboundingboxes = gameInstance.drawsky = nullptr;
        gameInstance.drawbloom = gameInstance.drawparticles = gameInstance.bodyinfo = nullptr;
        gameInstance.partcileinfo = gameInstance.drawspeed = gameInstance.debuginfo = nullptr;
        gameInstance.movierecord = nullptr;
        setTickSource(nullptr);
        clearCommands();
        clearGameVars();
    }

    // The text is appended without a separator, so it stands as a command of its own only when the
    // buffer was empty before.
    void run(const std::string& command)
    {
        commandBuffer += command;
        executeCommandBuffer();
    }

    // The clock moves before the frame runs, so the frame sees the time as already passed: from
    // 1000, the default step makes it run at 1025.
    void frame(float milliseconds = 25.0f)
    {
        ticks += milliseconds;
        gameInstance.runFrame();
    }

    // The whole line must match, not just a part of it.
    bool consoleHas(const std::string& text) const
    {
        for (const auto& line : gameInstance.console->lines) {
            if (line->text == text)
                return true;
        }
        return false;
    }

    // The stand-in the rules will make one day: a 16 by 16 body of the player's kind.
    Body* makePlayer()
    {
        // playerBody keeps ownership and the game gets a plain pointer, which works because
        // unloading a level leaves the player undeleted. A second call frees the earlier player.
        playerBody.reset(new Body());
        playerBody->bodyKind = 1;
        playerBody->type = "player";
        playerBody->makeRectangleWhite(16, 16);
        // Far from the level, so a player found at the spawn point must have been moved there by
        // the load.
        playerBody->setPosition(Vector(-5000, -5000, 0));
        Body::updateWorldVertices(playerBody.get());
        playerBody->calculateBounds();
        gameInstance.setPlayer(playerBody.get());
        return playerBody.get();
    }

    // Gives the first match in list order, or null when no body has the name.
    Body* findByIdName(const std::string& idname)
    {
        for (Body* body : gameInstance.bodies) {
            if (body->idname == idname)
                return body;
        }
        return nullptr;
    }

    // Members are destroyed in reverse order, so cwd goes before the temporary directory it points
    // into.
    TempDir dir;
    std::unique_ptr<ScopedWorkingDir> cwd;
    NullRenderer nullRenderer;
    Frustum view;
    IRenderer* savedRenderer = nullptr;
    Console* savedConsole = nullptr;
    std::unique_ptr<Body> playerBody;
    // Milliseconds the game takes as the current time. Only frame() advances it, so seconds of
    // play need no real waiting.
    float ticks = 1000.0f;
};

TEST_F(LevelLoadTest, MapCommandLoadsTheLevelAndHandsInputToTheGame)
{
    // Opened beforehand so that the check below proves the load closed it.
    gameInstance.console->open = true;
    run("map cave");

    EXPECT_TRUE(gameInstance.levelLoaded);
    EXPECT_TRUE(gameInstance.levelActive);
    EXPECT_FALSE(gameInstance.paused);
    EXPECT_EQ(gameInstance.currentLevelName, "cave");
    EXPECT_TRUE(consoleHas("Loaded successfuly: maps/cave.xml"));
    // One body per object of the file; no player was made.
    TiXmlDocument file;
    ASSERT_TRUE(file.LoadFile("maps/cave.xml"));
    std::size_t objects = 0;
    // Counts the objects straight from the XML, independently of the game's own level reader.
    for (TiXmlElement* p = file.RootElement()->FirstChildElement("Objects")->FirstChildElement("P"); p;
         p = p->NextSiblingElement("P"))
        ++objects;
    EXPECT_GT(objects, 100u);
    // Equal only because no player was made; a player would be filed as one more body.
    EXPECT_EQ(gameInstance.bodies.size(), objects);
    EXPECT_FALSE(gameInstance.console->open);
    EXPECT_FALSE(gameInstance.guiManager->shown);
    EXPECT_EQ(gameInstance.inputManager.currentTarget, "game");
    // No spawn point was named, and without the rules' spawn-point kind the camera looks at
    // the origin; the named spawn point is tested below.
    EXPECT_FLOAT_EQ(gameInstance.levelViewPoint.x, 0.0f);
    EXPECT_FLOAT_EQ(gameInstance.levelViewPoint.y, 0.0f);

    // Without an argument the command falls back to test.xml, and the level name keeps the ending
    // as given.
    run("map");
    EXPECT_EQ(gameInstance.currentLevelName, "test.xml");
    EXPECT_TRUE(consoleHas("Loaded successfuly: maps/test.xml"));
}

TEST_F(LevelLoadTest, ThePlayerIsFiledLastWithIdOneAndPlacedOnTheSpawnPoint)
{
    Body* player = makePlayer();
    // Any value other than -1 would do; the load has to reset it.
    player->textureId = 7;
    ASSERT_TRUE(gameInstance.loadLevel("cave", "start"));

    EXPECT_EQ(player->autoid, 1);
    EXPECT_EQ(player->textureId, -1);
    EXPECT_EQ(gameInstance.bodies.back(), player);
    EXPECT_EQ(gameInstance.activeBodies.back(), player);
    EXPECT_NE(player->quadTreeNode, nullptr);
    EXPECT_FLOAT_EQ(player->pos.x, 80.0f);
    EXPECT_FLOAT_EQ(player->pos.y, 9.0f);
    EXPECT_FLOAT_EQ(gameInstance.levelViewPoint.x, 80.0f);

    // A second load numbers the new level from 2 again and files the same player once.
    ASSERT_TRUE(gameInstance.loadLevel("test.xml", ""));
    EXPECT_EQ(player->autoid, 1);
    EXPECT_EQ(std::count(gameInstance.bodies.begin(), gameInstance.bodies.end(), player), 1);
    EXPECT_EQ(std::count(gameInstance.activeBodies.begin(), gameInstance.activeBodies.end(), player), 1);
}

// One level that cannot be loaded. With a null file nothing is written and the test asks for
// "nothere".
struct BadLevel {
    const char* name;
    const char* file;     // written under maps/, or null for a missing file
    // A std::string rather than a C string, because the UTF-16 content holds zero bytes.
    std::string content;  // "DIR" makes a directory of that name
    const char* why;      // how the console warning after the path begins
};

// GoogleTest finds this by the type's namespace and prints the case's name instead of the struct's
// raw bytes.
void PrintTo(const BadLevel& c, std::ostream* os)
{
    *os << c.name;
}

class LevelLoadFailureTest : public LevelLoadTest, public ::testing::WithParamInterface<BadLevel> {};

TEST_P(LevelLoadFailureTest, KeepsTheCurrentLevelAndSaysWhy)
{
    Body* player = makePlayer();
    ASSERT_TRUE(gameInstance.loadLevel("cave", ""));
    // A copy of the pointers, so the later comparison fails if the bodies were reloaded or
    // reordered, even if their number stayed the same.
    std::vector<Body*> before(gameInstance.bodies.begin(), gameInstance.bodies.end());
    // Removes the messages of the good load, leaving only those of the failing one to be searched.
    gameInstance.console->lines.clear();

    const BadLevel& c = GetParam();
    std::string level = c.file ? c.file : "nothere";
    if (c.file && c.content == "DIR")
        std::filesystem::create_directories("maps/" + level + ".xml");
    else if (c.file)
        writeFile("maps/" + level + ".xml", c.content);

    StdoutCapture out;
    EXPECT_FALSE(gameInstance.loadLevel(level, ""));
    const std::string path = "maps/" + level + ".xml";
    EXPECT_NE(out.text().find("Could not load level file: " + path + "\n"), std::string::npos) << out.text();
    EXPECT_TRUE(consoleHas("Failed to load level: " + path));
    // Why, in the console too: a player at the console does not read the log.
    const std::string why = path + ": " + c.why;
    bool told = false;
    for (const auto& line : gameInstance.console->lines)
        told = told || (line->kind.has(ConLine::WARNING) && line->text.compare(0, why.size(), why) == 0);
    EXPECT_TRUE(told) << why;

    EXPECT_EQ(std::vector<Body*>(gameInstance.bodies.begin(), gameInstance.bodies.end()), before);
    EXPECT_TRUE(gameInstance.levelLoaded);
    EXPECT_TRUE(gameInstance.levelActive);
    EXPECT_EQ(gameInstance.currentLevelName, "cave");
    EXPECT_NE(player->quadTreeNode, nullptr);
}

// Each name becomes part of a test name, so it must be unique and hold only letters, digits or
// underscores. The UTF-16 row passes its length because a plain C string would end at the first
// zero: two bytes of byte order mark and four characters of two bytes make 10.
INSTANTIATE_TEST_SUITE_P(
    Files, LevelLoadFailureTest,
    ::testing::Values(BadLevel{"Missing", nullptr, "", "there is no such file on disk or in data.zip"},
                      BadLevel{"NotWellFormed", "broken", "<Level><Objects><P type=\"default\"></Objects>",
                               "line 1, column "},
                      BadLevel{"NoObjects", "empty", "<Level name=\"empty\"/>",
                               "line 1: the root element \"Level\" has no \"Objects\" element"},
                      BadLevel{"EmptyFile", "nothing", "", "the file is empty"},
                      BadLevel{"OnlyAComment", "comment", "<!-- to do -->\n", "no root element"},
                      BadLevel{"ADirectory", "folder", "DIR", "it is a directory, not a file"},
                      BadLevel{"Utf16", "wide", std::string("\xFF\xFE<\0L\0/\0>\0", 10),
                               "the file is UTF-16 text, which the game cannot read; save it as UTF-8"}),
    [](const ::testing::TestParamInfo<BadLevel>& info) { return std::string(info.param.name); });

TEST_F(LevelLoadTest, TheEndingIsAddedOnlyWhenTheNameHoldsNoXml)
{
    const std::string level = "<Level><Objects><P type=\"default\" idname=\"only\"><verts>"
                              "<v origin=\"0,0,0\" colour=\"255,255,255,255\"/><v origin=\"8,0,0\" colour=\"255,255,255,255\"/>"
                              "<v origin=\"8,8,0\" colour=\"255,255,255,255\"/></verts></P>"
                              "</Objects></Level>";
    // Both files exist, so the load succeeds whichever path is tried and the console line tells
    // which one it was. The ".xml" in the middle of the name is enough to stop the ending being
    // added.
    writeFile("maps/set.xml.d/one.xml", level);
    writeFile("maps/set.xml.d/one", level);

    ASSERT_TRUE(gameInstance.loadLevel("set.xml.d/one", ""));
    EXPECT_TRUE(consoleHas("Loaded successfuly: maps/set.xml.d/one"));
    ASSERT_TRUE(gameInstance.loadLevel("cave.xml", ""));
    EXPECT_TRUE(consoleHas("Loaded successfuly: maps/cave.xml"));
}

TEST_F(LevelLoadTest, UnmapDeletesTheLevelAndItsParticlesButKeepsThePlayer)
{
    Body* player = makePlayer();
    run("map cave");
    std::set<const Body*> deleted;
    // Spawning hands the body to the game, so the unload has to delete it and the test must not.
    TrackedBody* spawned = new TrackedBody(&deleted);
    spawned->makeRectangleWhite(8, 8);
    spawned->setPosition(Vector(80, 40, 0));
    Body::updateWorldVertices(spawned);
    spawned->calculateBounds();
    gameInstance.spawnBody(spawned);
    ParticleSystem* system = particleManager.createSystem("default");
    ASSERT_NE(system, nullptr);
    // Attached to the player, who survives the unload, so the player's own list must be emptied
    // too or it would keep deleted systems.
    player->attachParticleSystem(system);
    ASSERT_FALSE(particleManager.systems.empty());

    run("unmap");
    EXPECT_EQ(deleted.count(spawned), 1u);
    EXPECT_TRUE(gameInstance.bodies.empty());
    EXPECT_TRUE(gameInstance.activeBodies.empty());
    EXPECT_TRUE(particleManager.systems.empty());
    EXPECT_TRUE(player->particleSystems.empty());
    EXPECT_EQ(player->quadTreeNode, nullptr);
    EXPECT_TRUE(gameInstance.quadTree.bodies.empty());
    EXPECT_TRUE(gameInstance.quadTree.children.empty());
    EXPECT_FALSE(gameInstance.levelLoaded);
    EXPECT_FALSE(gameInstance.levelActive);
    // Numbering restarts at 2 because 1 is the player's id.
    EXPECT_EQ(gameInstance.nextBodyId, 2);
    EXPECT_EQ(gameInstance.getPlayer(), player);

    // Loading again shows that a player taken out of the quadtree by the unload is filed anew.
    run("map cave");
    EXPECT_EQ(gameInstance.bodies.back(), player);
    EXPECT_NE(player->quadTreeNode, nullptr);
}

TEST_F(LevelLoadTest, ALevelChangeHappensNextFrameBehindAFadeFromBlack)
{
    run("map cave");
    frame();
    gameInstance.requestLevelChange("test", "start");
    EXPECT_TRUE(gameInstance.pendingLevelChange);
    EXPECT_EQ(gameInstance.pendingLevelName, "test");
    EXPECT_EQ(gameInstance.pendingSpawnName, "start");
    auto* fade = dynamic_cast<SimpleFadeOverlay*>(gameInstance.overlay);
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->duration, 1.0f);
    EXPECT_FLOAT_EQ(fade->colour.a, 255.0f);

    // While paused the request waits.
    gameInstance.pause();
    frame();
    EXPECT_EQ(gameInstance.currentLevelName, "cave");
    EXPECT_TRUE(gameInstance.pendingLevelChange);
    gameInstance.unpause();

    frame();
    EXPECT_EQ(gameInstance.currentLevelName, "test");
    EXPECT_FALSE(gameInstance.pendingLevelChange);
    EXPECT_TRUE(gameInstance.pendingLevelName.empty());
    ASSERT_EQ(gameInstance.overlay, fade) << "the loading frame draws nothing more";
    // The frame that loads the level does not count towards the fade, so the times below start
    // from zero.
    EXPECT_FLOAT_EQ(fade->elapsed, 0.0f);

    // Over the next second the fade turns transparent and goes away.
    frame(500);
    ASSERT_EQ(gameInstance.overlay, fade);
    // Half of the one-second fade has passed: 255 * (1 - 0.5) = 127.5.
    EXPECT_NEAR(fade->colour.a, 127.5f, 1.0f);
    frame(400);
    ASSERT_EQ(gameInstance.overlay, fade);
    // The fade was still there at 900 ms; these 200 bring it to 1100, past its 1000.
    frame(200);
    EXPECT_EQ(gameInstance.overlay, nullptr);
}

// ESCAPE a moment after a level change: the fade in waits behind the menu, as through a pause,
// and the player comes back to it where it stood instead of to a level already fully shown.
TEST_F(LevelLoadTest, TheFadeWaitsBehindTheMenuAndGoesOnWhenPlayResumes)
{
    run("map cave");
    frame();
    gameInstance.requestLevelChange("test", "start");
    frame();
    ASSERT_EQ(gameInstance.currentLevelName, "test");
    auto* fade = dynamic_cast<SimpleFadeOverlay*>(gameInstance.overlay);
    ASSERT_NE(fade, nullptr);
    frame(250);
    // A quarter of the second has passed: 255 * 0.75 = 191.25.
    EXPECT_NEAR(fade->colour.a, 191.25f, 1.0f);

    InputManager& input = gameInstance.inputManager;
    // The input manager works on these flags through their addresses, so ESCAPE and hideGUI change
    // the game's real state.
    input.setGUIShownFlag(&gameInstance.guiManager->shown);
    input.setLevelFlags(&gameInstance.levelActive, &gameInstance.levelLoaded);
    input.setCurrentTarget("game");
    input.onKeyDown(true, SDLK_ESCAPE, 27);
    input.onKeyDown(false, SDLK_ESCAPE, 27);
    ASSERT_TRUE(gameInstance.guiManager->shown);
    ASSERT_FALSE(gameInstance.levelActive);
    // 120 frames of 25 ms are 3000 ms, three times the fade's length, so a fade that kept running
    // would be long gone.
    for (int i = 0; i < 120; ++i)
        frame();
    EXPECT_EQ(gameInstance.overlay, fade) << "three seconds of menu";
    EXPECT_NEAR(fade->colour.a, 191.25f, 1.0f);
    EXPECT_NEAR(fade->elapsed, 0.25f, 1e-3f);

    input.hideGUI();
    // The input manager lives on in gameInstance after this test, so the flag addresses are
    // withdrawn once hideGUI has used them.
    input.setGUIShownFlag(nullptr);
    input.setLevelFlags(nullptr, nullptr);
    ASSERT_TRUE(gameInstance.levelActive);
    frame(250);
    ASSERT_EQ(gameInstance.overlay, fade);
    // Only time in play counts: 250 ms before the menu and 250 after it make half the fade.
    EXPECT_NEAR(fade->colour.a, 127.5f, 1.0f);
    // This brings the fade to its full 1000 ms, and the next frame takes it past the end.
    frame(500);
    frame(100);
    EXPECT_EQ(gameInstance.overlay, nullptr) << "then it runs out over the level";
}

TEST_F(LevelLoadTest, AFailedLevelChangeIsReportedOnceAndTheOldLevelPlaysOn)
{
    run("map cave");
    frame();
    gameInstance.requestLevelChange("nothere", "");
    StdoutCapture out;
    // Several frames, because a request that stayed queued after failing would be tried again and
    // logged in each of them.
    for (int i = 0; i < 5; ++i)
        frame();
    std::string text = out.text();
    EXPECT_EQ(occurrences(text, "Could not load level file: maps/nothere.xml"), 1) << text;
    EXPECT_FALSE(gameInstance.pendingLevelChange);
    EXPECT_TRUE(gameInstance.levelLoaded);
    EXPECT_TRUE(gameInstance.levelActive);
    EXPECT_EQ(gameInstance.currentLevelName, "cave");
    EXPECT_FALSE(gameInstance.bodies.empty());
}

TEST_F(LevelLoadTest, ACutSceneFreezesTheLevelBehindTheGUI)
{
    run("map cave");
    gameInstance.startCutScene("data/cutscenes/none.xml");
    EXPECT_TRUE(gameInstance.levelActive) << "without a viewer nothing happens";
    EXPECT_FALSE(gameInstance.guiManager->shown);

    CutSceneFrame* viewer = new CutSceneFrame();
    viewer->visible = false;
    gameInstance.guiManager->root.addChild(viewer);
    gameInstance.console->open = true;
    // The overlay serves both cases below: a scene that cannot be read must leave it alone, and
    // one that starts must remove it.
    gameInstance.startFadeOverlay();
    // A file that cannot be read shows nothing: the level goes on.
    gameInstance.startCutScene("data/cutscenes/none.xml");
    EXPECT_FALSE(viewer->visible);
    EXPECT_TRUE(gameInstance.levelActive);
    EXPECT_FALSE(gameInstance.guiManager->shown);
    EXPECT_NE(gameInstance.overlay, nullptr);

    // Comes after the failing scene because a scene that starts makes the level inactive, which
    // would spoil the earlier checks.
    gameInstance.startCutScene("data/cutscenes/caverns_descent.xml");
    EXPECT_EQ(gameInstance.overlay, nullptr) << "nothing of the level left waits behind the scene";
    EXPECT_TRUE(viewer->visible);
    EXPECT_TRUE(gameInstance.guiManager->shown);
    EXPECT_FALSE(gameInstance.levelActive);
    EXPECT_TRUE(gameInstance.levelLoaded);
    EXPECT_FALSE(gameInstance.console->open);
    EXPECT_EQ(gameInstance.inputManager.currentTarget, "gui");
    // The GUI tree outlives the test, so the viewer added above is taken out again.
    gameInstance.guiManager->root.removeChild(viewer, true);
}

} // namespace
