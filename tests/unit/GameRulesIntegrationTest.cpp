#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/app/GameResourceBundle.h"
#include "core/console/ConLine.h"
#include "core/util/Bounds.h"
#include "core/world/BodyFactory.h"
#include "frontend/menus/CutSceneFrame.h"
#include "gameplay/GameplayInput.h"
#include "objects/GameBodyFactory.h"
#include "objects/SpawnPoint.h"
#include "presentation/render/IRenderer.h"
#include "support/TestFiles.h"
#include "unit/GameRulesTestGame.h"

namespace {

// Where each text first appears in the log, npos when it does not.
std::vector<std::size_t> positions(const std::string& log, const std::vector<std::string>& texts)
{
    std::vector<std::size_t> at;
    for (const std::string& text : texts)
        at.push_back(log.find(text));
    return at;
}

using GameRulesStartupTest = RunningGameTest;

TEST_F(GameRulesStartupTest, TheRulesAreInstalledAfterTheRendererAndBeforeWhatAsksThem)
{
    const std::vector<std::string> order = {"======== GAME INIT ========", "Initialised SDL",
                                            "============ INIT GAMEPLAY ============",
                                            "Found on disk: data/config.txt", "REND New Res: 640 , 480"};
    const std::vector<std::size_t> at = positions(startupLog, order);
    for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_NE(at[i], std::string::npos) << "\"" << order[i] << "\" missing from\n" << startupLog;
        if (i > 0) {
            EXPECT_LT(at[i - 1], at[i]) << "\"" << order[i - 1] << "\" should come before \"" << order[i] << "\"";
        }
    }
    EXPECT_EQ(startupLog.find("INIT GAMEPLAY"), startupLog.rfind("INIT GAMEPLAY")) << "installed once";

    // The singleton reaches this Game and its services through the bundle.
    GameplaySingleton* singleton = GameplaySingleton::existing();
    ASSERT_NE(singleton, nullptr);
    EXPECT_EQ(singleton->gameplay, rules);
    EXPECT_EQ(singleton->hud, &rules->hud);
    ASSERT_NE(singleton->resources, nullptr);
    const GameResourceBundle& bundle = *singleton->resources;
    EXPECT_EQ(bundle.game, &gameInstance);
    EXPECT_EQ(bundle.renderer, gameInstance.renderer);
    EXPECT_EQ(bundle.sound, gameInstance.sound);
    EXPECT_EQ(bundle.timer, &gameInstance.timer);
    EXPECT_EQ(bundle.quadTree, &gameInstance.quadTree);
    EXPECT_EQ(bundle.player, gameInstance.player) << "the rules file the player they made";
    EXPECT_EQ(gameplayPlayer(), player);

    // What start-up asked the rules for: the "game" input target, the factory fallback, the player.
    ASSERT_NE(dynamic_cast<GameplayInput*>(gameInstance.gameplayInput), nullptr);
    EXPECT_EQ(gameInstance.inputManager.findTarget("game"), gameInstance.gameplayInput);
    ASSERT_NE(gameInstance.bodyFactory, nullptr);
    EXPECT_EQ(gameInstance.bodyFactory->fallback, rules->getBodyFactory());
    Body* made = gameInstance.bodyFactory->create("spawnpoint");
    EXPECT_NE(dynamic_cast<SpawnPoint*>(made), nullptr) << "level types come from the rules' factory";
    delete made;
    EXPECT_EQ(rules->player, player);
    EXPECT_EQ(player->autoid, 1);
    EXPECT_FLOAT_EQ(player->mass, 100.0f);
    EXPECT_FLOAT_EQ(player->invMass, 0.01f);
    ASSERT_EQ(player->localVertices.size(), 4u);
    // Sized from its corners where it stands, before any level has moved it.
    EXPECT_FLOAT_EQ(player->bounds->left + player->bounds->right, 16.0f);
    EXPECT_NEAR(player->radius, 11.3137f, 0.001f);

    // Sized to the window the video mode gave, not the one the renderer opened first.
    EXPECT_EQ(rules->screenWidth, gameInstance.renderer->width());
    EXPECT_EQ(rules->screenHeight, gameInstance.renderer->height());
    EXPECT_EQ(rules->screenWidth, 640);

    for (const char* name : {"savegame", "loadgame", "map", "warpto", "playerinfo", "god"})
        EXPECT_NE(findCommand(name), nullptr) << name;
    EXPECT_EQ(gameInstance.inputManager.currentTarget, "gui");
    EXPECT_FALSE(gameInstance.levelLoaded);
}

TEST_F(GameRulesStartupTest, ShutDownStopsTheRulesFirstAndStillWritesTheBinds)
{
    gameInstance.gameplayInput->binds["f9"] = "savegame quick";
    {
        StdoutCapture out;
        gameInstance.shutdown();
        shutdownLog = out.text();
    }
    EXPECT_NE(shutdownLog.find("============ SHUTDOWN GAMEPLAY ============"), std::string::npos) << shutdownLog;
    EXPECT_EQ(shutdownLog.find("SHUTDOWN GAMEPLAY"), shutdownLog.rfind("SHUTDOWN GAMEPLAY"));
    EXPECT_EQ(gameInstance.gameplay, nullptr);
    EXPECT_EQ(GameplaySingleton::existing(), nullptr);
    EXPECT_EQ(gameInstance.player, nullptr);

    // The configuration comes after the rules and still holds the binds of their input target.
    const std::string config = readFile("data/config.txt");
    EXPECT_EQ(config.rfind("//Brontavurex Config file generated automatically by Brontavurex, do not modify", 0), 0u);
    EXPECT_NE(config.find("bind f9 savegame quick"), std::string::npos) << config;
    EXPECT_NE(config.find("//variables"), std::string::npos);
}

// Shutting down deletes the sound and empties the particle manager; a start after it must read
// their definitions again instead of starting with none.
TEST_F(GameRulesStartupTest, AStartAfterAShutDownReadsTheSoundsAndEffectsAgain)
{
    auto readEverything = [](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_NE(particleManager.findDefinition("watersplash"), nullptr);
        auto* sound = dynamic_cast<Sound*>(gameInstance.sound);
        ASSERT_NE(sound, nullptr);
        EXPECT_FALSE(sound->keyMap.empty()) << "the sound keys of data/sounds/sounds.xml";
        EXPECT_NE(findCommand("setvolume"), nullptr);
    };
    readEverything("first start");
    // A bad value in a definition file is reported once per run, and again in the next.
    auto reported = [] {
        StdoutCapture out;
        boundDefinitionInt(7, 0, 5, "data/test.xml", "thing", "size");
        return out.text();
    };
    const std::string line = "data/test.xml: <thing> \"size\" 7 is out of range 0..5, using 5\n";
    EXPECT_EQ(reported(), line);
    EXPECT_EQ(reported(), "");
    run("map cave");
    ASSERT_TRUE(gameInstance.levelLoaded);
    {
        StdoutCapture out;
        gameInstance.shutdown();
    }
    // Nothing of the level is left to reach through its tree: neither the player nor the
    // variables (the sanitizer build catches either).
    std::vector<Body*> seen;
    gameInstance.quadTree.collectVisibleInPlanes({}, seen);
    EXPECT_TRUE(seen.empty());
    SDL_Quit();
    restoreConstructedGame();
    {
        StdoutCapture out;
        started = gameInstance.init();
        startupLog = out.text();
    }
    ASSERT_TRUE(started) << startupLog;
    readEverything("second start");
    EXPECT_EQ(reported(), line);
}

TEST_F(GameRulesStartupTest, RulesInstalledAgainServeTheGameWithTheirOwnFactory)
{
    run("map cave");
    pressEscape();
    DefaultGameplay* second = new DefaultGameplay();
    gameInstance.setGameplay(second);
    rules = second;
    ASSERT_EQ(gameInstance.gameplay, second);

    // The first rules' factory went with them; level objects now come from the new one.
    EXPECT_EQ(gameInstance.bodyFactory->fallback, second->getBodyFactory());
    Body* made = gameInstance.bodyFactory->create("spawnpoint");
    EXPECT_NE(dynamic_cast<SpawnPoint*>(made), nullptr);
    delete made;

    // The game behind the menu holds the new rules' clock too.
    const float before = gameTime();
    play(3000);
    EXPECT_FLOAT_EQ(gameTime(), before);
    gameInstance.inputManager.hideGUI();

    ASSERT_TRUE(gameInstance.loadLevel("cave", "eastledge"));
    EXPECT_EQ(second->player, player);
    EXPECT_FLOAT_EQ(player->pos.x, 2440.0f);
    play(1000);
    EXPECT_NEAR(gameTime(), 1000.0f, 30.0f);
}

struct SpawnCase {
    const char* name;
    const char* level;
    const char* spawnName;
    float x;
    float y;
};

void PrintTo(const SpawnCase& c, std::ostream* os)
{
    *os << c.name;
}

class GameRulesSpawnTest : public RunningGameTest, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(GameRulesSpawnTest, ALevelLoadPutsThePlayerOnItsSpawnPoint)
{
    const SpawnCase& c = GetParam();
    // Wherever the last level left it.
    player->setPosition(Vector(-3000, 700, 0));
    Body::updateWorldVertices(player);
    ASSERT_TRUE(gameInstance.loadLevel(c.level, c.spawnName));

    EXPECT_FLOAT_EQ(player->pos.x, c.x);
    EXPECT_FLOAT_EQ(player->pos.y, c.y);
    EXPECT_EQ(gameInstance.bodies.back(), player);
    EXPECT_EQ(player->autoid, 1);
    EXPECT_EQ(gameInstance.currentSpawnName, c.spawnName);
    ASSERT_NE(player->quadTreeNode, nullptr);
    const std::vector<Body*>& filed = player->quadTreeNode->bodies;
    EXPECT_NE(std::find(filed.begin(), filed.end(), player), filed.end());
    EXPECT_TRUE(player->quadTreeNode->contains(player)) << "filed where it now stands";
    ASSERT_FALSE(rules->spawnPoints.empty());

    // The first steps move it from there only by the world's own forces.
    play(100);
    EXPECT_NEAR(player->pos.x, c.x, 2.0f);
    EXPECT_NEAR(player->pos.y, c.y, 8.0f);
    EXPECT_FALSE(player->dead);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, GameRulesSpawnTest,
    ::testing::Values(SpawnCase{"CaveStartPoint", "cave", "", 80.0f, 9.0f},
                      SpawnCase{"CaveNamedSpawnPoint", "cave", "eastledge", 2440.0f, 259.0f},
                      SpawnCase{"UnknownNameFallsBackToTheStartPoint", "cave", "nowhere", 80.0f, 9.0f},
                      SpawnCase{"TestLevel", "test", "", 112.0f, 9.0f}),
    [](const ::testing::TestParamInfo<SpawnCase>& info) { return std::string(info.param.name); });

TEST_F(GameRulesSpawnTest, TheMapCommandPlacesThePlayerAndHandsItTheKeys)
{
    run("map cave");
    EXPECT_EQ(gameInstance.currentLevelName, "cave");
    EXPECT_FLOAT_EQ(player->pos.x, 80.0f);
    EXPECT_FLOAT_EQ(player->pos.y, 9.0f);
    EXPECT_EQ(gameInstance.inputManager.currentTarget, "game");
    EXPECT_FALSE(gameInstance.guiManager->shown);
    // The chase camera catches up with the player there.
    play(5000);
    EXPECT_NEAR(gameInstance.cameraFocus().x, player->renderpos.x, 3.0f);
    EXPECT_NEAR(gameInstance.cameraFocus().x, 80.0f, 3.0f);
}

// A level without objects gives a tree around the origin only; the player stays wherever the
// last level left it (there is no spawn point), and must still be filed, drawn and moved.
TEST_F(GameRulesSpawnTest, ALevelWithoutObjectsStillHoldsThePlayer)
{
    writeFile("maps/empty.xml", "<Level><Objects></Objects></Level>");
    for (const Vector& at : {Vector(-3000, 700, 0), Vector(0, 0, 0)}) {
        player->setPosition(at);
        Body::updateWorldVertices(player);
        StdoutCapture out;
        ASSERT_TRUE(gameInstance.loadLevel("empty", ""));
        play(100);
        const std::string said = out.text();
        EXPECT_EQ(said.find("insertion failed at"), std::string::npos) << said;
        ASSERT_NE(player->quadTreeNode, nullptr) << at.toString();
        EXPECT_TRUE(player->quadTreeNode->contains(player));
        EXPECT_TRUE(gameInstance.quadTree.contains(player));
        // Gravity moves it, and the view finds it where it is.
        EXPECT_LT(player->pos.y, at.y);
        std::vector<Body*> seen;
        gameInstance.quadTree.collectVisibleInPlanes({}, seen);
        EXPECT_NE(std::find(seen.begin(), seen.end(), player), seen.end());
    }
}

// The game clock, the race clock and the power-up times while the level waits behind the GUI.
class GameRulesClockTest : public RunningGameTest {
protected:
    void SetUp() override
    {
        RunningGameTest::SetUp();
        if (HasFatalFailure())
            return;
        run("map cave");
        ASSERT_TRUE(gameInstance.levelActive);
    }
};

TEST_F(GameRulesClockTest, TheClocksStandStillWhileTheGUIIsShown)
{
    play(1000);
    EXPECT_NEAR(gameTime(), 1000.0f, 30.0f);
    rules->startRace();
    play(500);
    const float raceBefore = rules->raceSeconds();
    EXPECT_NEAR(raceBefore, 0.5f, 0.03f);

    pressEscape();
    ASSERT_TRUE(gameInstance.guiManager->shown);
    ASSERT_FALSE(gameInstance.levelActive);
    const float before = gameTime();
    idle(10000);
    EXPECT_FLOAT_EQ(gameTime(), before) << "menu time reached the game clock";
    EXPECT_FLOAT_EQ(rules->raceSeconds(), raceBefore) << "menu time reached the race clock";

    gameInstance.inputManager.hideGUI();
    ASSERT_TRUE(gameInstance.levelActive);
    play(1000);
    EXPECT_NEAR(gameTime(), before + 1000.0f, 30.0f);
    EXPECT_NEAR(rules->raceSeconds(), raceBefore + 1.0f, 0.03f);
}

TEST_F(GameRulesClockTest, APauseInsideTheMenuNeitherPausesTwiceNorResumesEarly)
{
    play(1000);
    const float before = gameTime();

    // Paused behind the menu, then back to the level still paused.
    pressEscape();
    run("pause");
    ASSERT_TRUE(gameInstance.paused);
    idle(2000);
    gameInstance.inputManager.hideGUI();
    idle(3000);
    EXPECT_FLOAT_EQ(gameTime(), before);
    run("pause");
    ASSERT_FALSE(gameInstance.paused);
    play(1000);
    EXPECT_NEAR(gameTime(), before + 1000.0f, 30.0f);

    // Paused first, resumed inside the menu: still held until the menu goes.
    const float second = gameTime();
    run("pause");
    pressEscape();
    run("pause");
    ASSERT_FALSE(gameInstance.paused);
    idle(4000);
    EXPECT_FLOAT_EQ(gameTime(), second) << "resumed while the menu was still up";
    gameInstance.inputManager.hideGUI();
    play(1000);
    EXPECT_NEAR(gameTime(), second + 1000.0f, 30.0f);
}

TEST_F(GameRulesClockTest, TimeInACutSceneNeverShortensAPowerUp)
{
    CutSceneFrame* viewer = new CutSceneFrame();
    viewer->visible = false;
    gameInstance.guiManager->root.addChild(viewer);

    play(1000);
    player->giveQuadDamage(4.0f);
    const float left = player->quadtime - gameTime();
    EXPECT_NEAR(left, 30000.0f, 1.0f);
    play(2000);

    gameInstance.startCutScene("data/cutscenes/caverns_descent.xml");
    ASSERT_FALSE(gameInstance.levelActive);
    idle(20000);
    // Back to the level for a second, then on to the next one, whose clock starts at 0.
    gameInstance.inputManager.hideGUI();
    ASSERT_TRUE(gameInstance.levelActive);
    play(1000);
    EXPECT_TRUE(player->hasquad) << "the power-up ran out during the cut-scene";
    EXPECT_NEAR(player->quadtime - gameTime(), left - 3000.0f, 60.0f);
    ASSERT_TRUE(gameInstance.loadLevel("test", ""));
    EXPECT_NEAR(gameTime(), 0.0f, 1.0f);
    EXPECT_TRUE(player->hasquad);
    EXPECT_NEAR(player->quadtime - gameTime(), left - 3000.0f, 60.0f) << "the cut-scene's 20 s were taken off";
    gameInstance.guiManager->root.removeChild(viewer, true);
}

} // namespace
