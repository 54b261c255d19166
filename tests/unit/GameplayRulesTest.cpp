/*
 * Exercises the gameplay rules through a real Game object: installing and shutting them down, the
 * game and race clocks, spawn points, the world step, the gib budget and drawing. Small helpers
 * write level files into a temporary run directory, and loading one makes the Game respawn the
 * player through the rules, which restarts clocks and counts. Time comes from the fixture's tick
 * value in milliseconds, which reaches the clocks when the rules step, tick, respawn, resume or
 * read a save. The Game, the singleton, the variables and the commands are global state, so setup
 * installs its own pieces and teardown must undo them in a workable order.
 */
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/app/GameResourceBundle.h"
#include "core/console/CommandInterpreter.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/util/BasicTimer.h"
#include "core/world/Body.h"
#include "core/world/BodyFactory.h"
#include "frontend/gui/GUIManager.h"
#include "gameplay/DefaultGameplay.h"
#include "gameplay/GameplayInput.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/WeaponMappings.h"
#include "objects/GameBodyFactory.h"
#include "objects/SpawnPoint.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/render/FontRenderer.h"
#include "support/NullRenderer.h"
#include "support/TestFiles.h"

namespace {

// One 16 x 16 level object centred on (x, y); attributes are name/value pairs for the kind.
std::string levelObject(const std::string& type, const std::string& idname, float x, float y,
                        const std::vector<std::pair<std::string, std::string>>& attributes = {})
{
    // The four corners run round the square from (x - 8, y - 8); for a centre of (200, 100) they
    // are (192, 92), (208, 92), (208, 108) and (192, 108). Strings go into the XML unescaped, so
    // names and values must not hold quotes or markup characters.
    std::ostringstream out;
    out << "<P type=\"" << type << "\" idname=\"" << idname << "\">"
        << "<params targets=\"\" solid=\"false\" outlined=\"false\" outlinecolour=\"0,0,0,255\" outlinewidth=\"1\" "
           "texhscale=\"1\" texhshift=\"0\" texvscale=\"1\" texvshift=\"0\" texrotate=\"0\" texture=\"\" "
           "textured=\"false\" visible=\"false\" z-shift=\"0\" mass=\"0\" />"
        << "<verts>"
        << "<v origin=\"" << x - 8 << "," << y - 8 << ",0\" colour=\"255,255,255,255\" />"
        << "<v origin=\"" << x + 8 << "," << y - 8 << ",0\" colour=\"255,255,255,255\" />"
        << "<v origin=\"" << x + 8 << "," << y + 8 << ",0\" colour=\"255,255,255,255\" />"
        << "<v origin=\"" << x - 8 << "," << y + 8 << ",0\" colour=\"255,255,255,255\" />"
        << "</verts>";
    // Without pairs the attributes element is left out altogether, so such objects also test
    // loading a body that has none.
    if (!attributes.empty()) {
        out << "<attributes>";
        for (const auto& a : attributes)
            out << "<a name=\"" << a.first << "\" value=\"" << a.second << "\" />";
        out << "</attributes>";
    }
    out << "</P>";
    return out.str();
}

// Wraps the concatenated objects in one level document. They stay in the order given, which the
// spawn point tests rely on.
std::string levelFile(const std::string& objects)
{
    return "<?xml version=\"1.0\" ?><Level name=\"t\"><Objects>" + objects + "</Objects></Level>";
}

// A body that counts the world step's calls on it.
class CountingBody : public Body {
public:
    void update(float) override { ++updates; }
    // The counter has a trailing underscore because Body already has a thinks flag, which the
    // world step test sets on these same objects.
    void think(float) override { ++thinks_; }
    int updates = 0;
    int thinks_ = 0;
};

// Text drawn through the font interface, with the font selected at the time.
class RecordingFonts : public FontRenderer {
public:
    struct Drawn {
        float x, y;
        std::string text, font;
        int size;
    };
    void selectFont(const std::string& name, int size) override
    {
        // The selection is kept as state and copied into each recorded draw, so a later selectFont
        // does not alter what was recorded earlier.
        font = name;
        fontSize = size;
    }
    void drawShadowText(float x, float y, const std::string& text) override { drawn.push_back({x, y, text, font, fontSize}); }
    void drawText(float x, float y, const std::string& text) override { drawn.push_back({x, y, text, font, fontSize}); }
    // Fixed metrics make layout predictable without a font file: 8 units a character, so a
    // four-letter text is 32 wide.
    float textWidth(const std::string& text) override { return 8.0f * text.size(); }
    float textHeight(const std::string&) override { return 14.0f; }
    std::string font;
    int fontSize = 0;
    std::vector<Drawn> drawn;
};

// Counts the starts and ends of 2D drawing separately, so a test can see that a draw call closes
// what it opens.
class CountingRenderer : public NullRenderer {
public:
    void begin2D() override { ++begins; }
    void end2D() override { ++ends; }
    int begins = 0;
    int ends = 0;
};

// A bundle that says when it is deleted.
class TrackedBundle : public GameResourceBundle {
public:
    // Holds only a pointer to the test's counter, so the counter must outlive the bundle.
    explicit TrackedBundle(int* deletions) : deleted(deletions) {}
    ~TrackedBundle() override { ++*deleted; }
    int* deleted;
};

// The static Game without a window (a recording renderer stands in; level files fill that Game)
// with the real rules installed through Game::setGameplay and the rules' own player, in a copy of
// the run directory, on the test's clock.
class GameplayRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        copyGameDir(dir.path());
        // From here on relative paths such as data/gamevars.xml resolve inside the copy, so this
        // has to come before the variables are loaded.
        cwd.reset(new ScopedWorkingDir(dir.path()));
        clearCommands();
        clearGameVars();
        loadGameVars("data/gamevars.xml");
        // The lambda reads the fixture's member at the time of the call, so a test moves time by
        // assigning ticks. It captures this, and so must be removed before the fixture is
        // destroyed.
        setTickSource([this] { return ticks; });
        savedRenderer = game->renderer;
        renderer.fontsToHandOut = &fonts;
        game->renderer = &renderer;
        // Console lines go to the newest console.
        savedConsole = game->console;
        game->console = new Console();
        particleManager.setRenderer(&renderer);
        particleManager.addDefaultDefinition();
        rules = new DefaultGameplay();
        // The Game owns the rules from here on; teardown frees them through deleteGameplay and not
        // with a delete of its own.
        game->setGameplay(rules);
        // Level files are read through the Game's factory; here it falls back to the rules'.
        levelFactory.registerPrototypes();
        useRulesFactory();
        savedFactory = game->bodyFactory;
        game->bodyFactory = &levelFactory;
        // Creating the player through the rules, rather than with new, is what makes the rules and
        // their bundle record it.
        player = dynamic_cast<Player*>(rules->createBody("player"));
        ASSERT_NE(player, nullptr);
        player->autoid = 1;
        player->makeRectangleWhite(16, 16);
        player->mass = 100.0f;
        // The inverse mass is a separate field and is set by hand to match: 1 / 100 = 0.01.
        player->invMass = 0.01f;
        player->calculateBounds();
        game->setPlayer(player);
    }

    void TearDown() override
    {
        // The level goes first, while the rules, the factory, the renderer and the player are all
        // still there for the unload to use.
        game->unloadLevel();
        game->deleteOverlay();
        // The Game outlives the fixture, so values a test may have changed are put back for the
        // next one.
        game->currentLevelName.clear();
        game->paused = false;
        game->timer.paused = false;
        // Unloading a level does not free the player, since tests load several levels with the
        // same one. The Game lets go of the pointer before the test deletes it.
        game->setPlayer(nullptr);
        delete player;
        // The fallback points at the factory owned by the rules, so it is cleared before the rules
        // are deleted below.
        levelFactory.setFallback(nullptr);
        game->bodyFactory = savedFactory;
        game->deleteGameplay();
        game->renderer = savedRenderer;
        delete game->console;
        game->console = savedConsole;
        game->guiManager->shown = true;
        game->inputManager.setCurrentTarget("");
        GameplaySingleton::destroy();
        particleManager.setRenderer(nullptr);
        particleManager.shutdown();
        // The installed source refers to this fixture, which is about to go away.
        setTickSource(nullptr);
        clearCommands();
        clearGameVars();
    }

    // Must be called again whenever rules is replaced, because the fallback still points at the
    // previous rules' factory.
    void useRulesFactory() { levelFactory.setFallback(rules ? rules->getBodyFactory() : nullptr); }

    BasicTimer& clock() { return GameplaySingleton::instance()->clock; }
    // Reads the timer directly, without going through gameTime(), so the two can be checked
    // independently.
    float elapsed() { return clock().now - clock().start; }
    float raceElapsed() { return rules->raceTimer.now - rules->raceTimer.start; }

    // One world step at the given tick count.
    void stepAt(float t)
    {
        // The tick count is set before the update, because the update reads it to advance the
        // clocks.
        ticks = t;
        // The step length does not drive the clocks: a step from tick 1000 to 11000 adds 10000 ms
        // of game time although 0.025 is passed here.
        rules->update(0.025f);
    }

    // The file name is the level name plus .xml, so loadLevel is given the bare name.
    void writeLevel(const std::string& name, const std::string& objects)
    {
        writeFile(dir.file("maps/" + name + ".xml"), levelFile(objects));
    }

    // Returns the first body with this name in list order, or null if there is none; the Game
    // keeps ownership.
    Body* byIdName(const std::string& idname)
    {
        for (Body* body : game->bodies)
            if (body->idname == idname)
                return body;
        return nullptr;
    }

    // Declared before cwd, so it is destroyed after it: the working directory object goes away
    // while the temporary directory still exists.
    TempDir dir;
    std::unique_ptr<ScopedWorkingDir> cwd;
    Game* const game = &gameInstance;
    IRenderer* savedRenderer = nullptr;
    Console* savedConsole = nullptr;
    BodyFactory levelFactory;
    BodyFactory* savedFactory = nullptr;
    CountingRenderer renderer;
    RecordingFonts fonts;
    DefaultGameplay* rules = nullptr;
    Player* player = nullptr;
    // Starts away from zero so that a clock measuring from tick 0 instead of from its own start
    // would show up as 1000 ms too much.
    float ticks = 1000.0f;
};

// ---- start-up and shut-down ---------------------------------------------------------------

TEST_F(GameplayRulesTest, InitPrintsBannerAndSetsUpEveryPartInOrder)
{
    // A fresh install, watched from the outside: banner first, the weapon file read last.
    levelFactory.setFallback(nullptr);
    game->deleteGameplay();
    // The missing file makes the weapon loader print a message, which serves as a marker for when
    // the file was read.
    std::remove("data/weapons.xml");
    // Started after the old rules are deleted, so their shutdown output is not mixed into the text
    // searched below.
    StdoutCapture capture;
    DefaultGameplay* fresh = new DefaultGameplay();
    game->setGameplay(fresh);
    const std::string out = capture.text();
    // The member has to follow the new rules, since the old pointer is dead and useRulesFactory
    // reads it next.
    rules = fresh;
    useRulesFactory();

    const std::size_t banner = out.find("============ INIT GAMEPLAY ============\n");
    ASSERT_NE(banner, std::string::npos) << out;
    const std::size_t weaponsMessage = out.find("weapons.xml");
    ASSERT_NE(weaponsMessage, std::string::npos) << "a missing weapon file is reported: " << out;
    EXPECT_LT(banner, weaponsMessage);

    // Tables filled, HUD built and sized to the window, factory with prototypes.
    EXPECT_EQ(getWeaponDisplayName(2), "Pistol");
    EXPECT_FALSE(fresh->hud.items.empty());
    EXPECT_EQ(fresh->hud.windowWidth, 640);
    EXPECT_EQ(fresh->hud.windowHeight, 480);
    EXPECT_EQ(fresh->screenWidth, 640);
    ASSERT_NE(fresh->bodyFactory, nullptr);
    EXPECT_EQ(fresh->getBodyFactory(), fresh->bodyFactory);
    // A created body belongs to the caller, so the test holds it in a unique_ptr.
    std::unique_ptr<Body> point(fresh->bodyFactory->create("spawnpoint"));
    EXPECT_NE(dynamic_cast<SpawnPoint*>(point.get()), nullptr);

    // The singleton and its helpers.
    GameplaySingleton* singleton = GameplaySingleton::instance();
    ASSERT_NE(singleton->resources, nullptr);
    EXPECT_EQ(singleton->resources->game, game);
    EXPECT_EQ(singleton->resources->quadTree, &game->quadTree);
    EXPECT_EQ(singleton->hud, &fresh->hud);
    EXPECT_EQ(singleton->gameplay, fresh);
    EXPECT_EQ(defaultGameplay(), fresh);
    EXPECT_EQ(gameplayGame(), game);
    EXPECT_EQ(gameplayHud(), &fresh->hud);
    EXPECT_EQ(gameplaySound(), game->getSound());

    // Variables and commands.
    EXPECT_EQ(fresh->drawTimerVar, findGameVar("drawtimer"));
    EXPECT_EQ(fresh->maxGibsVar, findGameVar("maxgibs"));
    // Name and help text of each command the test expects. The texts are compared exactly, so
    // rewording one means changing it here too.
    const std::pair<const char*, const char*> commands[] = {
        {"warpto", "warp to a named node"},
        {"warpnearest", "warp to the nearest node"},
        {"fireplayer", "fire the player at a position at a speed"},
        {"fireplayeratmouse", "fire the player at the mouse at a speed"},
        {"getmousepos", "get the world pos of the mouse"},
        {"killvelocity", "kill all player velocity"},
        {"playerinfo", "dump player info"},
    };
    for (const auto& c : commands) {
        GameCommand* command = findCommand(c.first);
        ASSERT_NE(command, nullptr) << c.first;
        EXPECT_EQ(command->description, c.second);
    }

    // The input object is handed to the caller as well, and the test frees it.
    std::unique_ptr<GameInput> input(fresh->createInput());
    EXPECT_NE(dynamic_cast<GameplayInput*>(input.get()), nullptr);
}

// Nothing is created up front here: the checks look at what createBody("player") left behind
// during setup, in the rules, in the bundle and behind gameplayPlayer().
TEST_F(GameplayRulesTest, CreatingThePlayerFillsTheBundle)
{
    EXPECT_EQ(rules->player, player);
    EXPECT_EQ(GameplaySingleton::instance()->resources->player, player);
    EXPECT_EQ(gameplayPlayer(), player);

    // Another type leaves the player alone.
    std::unique_ptr<Body> other(rules->createBody("spawnpoint"));
    EXPECT_EQ(rules->player, player);
}

// Calls shutdown directly while the Game still holds the rules. Teardown deletes them afterwards,
// so deleting rules that were already shut down has to work.
TEST_F(GameplayRulesTest, ShutdownDeletesFactoryAndSingletonAndPrintsBanner)
{
    StdoutCapture capture;
    EXPECT_TRUE(rules->shutdown());
    const std::string out = capture.text();
    EXPECT_NE(out.find("============ SHUTDOWN GAMEPLAY ============\n"), std::string::npos) << out;
    EXPECT_EQ(rules->bodyFactory, nullptr);
    // existing() only looks and may return null, while instance() creates the singleton when there
    // is none. Calling instance() here first would hide the deletion.
    EXPECT_EQ(GameplaySingleton::existing(), nullptr);
    // The next use makes a fresh, empty singleton.
    GameplaySingleton* fresh = GameplaySingleton::instance();
    EXPECT_EQ(fresh->resources, nullptr);
    EXPECT_EQ(fresh->gameplay, nullptr);
    // With no bundle to ask, the Game accessor falls back to the global instance, while the rules
    // and player accessors return null.
    EXPECT_EQ(gameplayGame(), &gameInstance);
    EXPECT_EQ(defaultGameplay(), nullptr);
    EXPECT_EQ(gameplayPlayer(), nullptr);
}

// Installing the rules again frees what the first install made (checked for leaks in the
// sanitizer build) and leaves nothing pointing at freed rules.
TEST_F(GameplayRulesTest, InstallingAgainLeaksNeitherBundleNorFactory)
{
    // Counts only the two tracked bundles. The bundle the Game made during setup is replaced by
    // the first init and does not appear here.
    int deletions = 0;
    GameResourceBundle* first = new TrackedBundle(&deletions);
    first->game = game;
    rules->init(first);
    EXPECT_EQ(deletions, 0);
    GameBodyFactory* factory = rules->bodyFactory;
    const std::size_t hudItems = rules->hud.items.size();

    // A second init on the same rules: the old bundle goes, the factory and HUD stay single.
    GameResourceBundle* second = new TrackedBundle(&deletions);
    second->game = game;
    rules->init(second);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(rules->bodyFactory, factory);
    // If init appended to the HUD without clearing it, this count would grow with each call.
    EXPECT_EQ(rules->hud.items.size(), hudItems);
    EXPECT_EQ(GameplaySingleton::instance()->resources, second);

    // New rules through the Game: the old ones are shut down with their bundle; the new ones
    // take over the Game's player, and the commands registered first act through them.
    DefaultGameplay* replacement = new DefaultGameplay();
    levelFactory.setFallback(nullptr);
    game->setGameplay(replacement);
    // The second tracked bundle is still in use up to this point, so the count goes from 1 to 2
    // only when the Game swaps the rules.
    EXPECT_EQ(deletions, 2);
    rules = replacement;
    useRulesFactory();
    EXPECT_EQ(defaultGameplay(), replacement);
    EXPECT_EQ(replacement->player, player);
    // Starts with a velocity other than zero, so the zero below shows that the command reached
    // this player through the new rules.
    player->vel = Vector(5, 5, 0);
    commandBuffer += "killvelocity";
    executeCommandBuffer();
    EXPECT_TRUE(player->vel.isZero());
}

// Sets up two live rules objects, of which the one initialised last owns the singleton. The Game
// does not know about the second, so the test deletes it itself.
TEST_F(GameplayRulesTest, OnlyTheInstalledRulesOwnTheSingleton)
{
    DefaultGameplay* other = new DefaultGameplay();
    GameResourceBundle* bundle = new GameResourceBundle();
    bundle->game = game;
    other->init(bundle);
    ASSERT_EQ(defaultGameplay(), other);

    // Rules that are no longer the installed ones leave the singleton to the installed ones.
    levelFactory.setFallback(nullptr);
    rules->shutdown();
    ASSERT_NE(GameplaySingleton::existing(), nullptr);
    EXPECT_EQ(GameplaySingleton::existing()->resources, bundle);

    // Deleted rules leave nothing pointing into them.
    delete other;
    // The rules and their HUD both vanish from the accessors, because the HUD is a member of the
    // rules. The Game is not owned by them and stays reachable.
    EXPECT_EQ(defaultGameplay(), nullptr);
    EXPECT_EQ(gameplayHud(), nullptr);
    EXPECT_EQ(gameplayGame(), game);
}

// ---- the game clock -------------------------------------------------------------------------

// Quad damage taken with 10 s left still has 10 s left in the next level; the clock restarts.
TEST_F(GameplayRulesTest, RespawnRebasesPowerUpTimesOnTheRestartedClock)
{
    writeLevel("one", levelObject("spawnpoint", "start", 200, 100, {{"startpoint", "true"}}));
    ASSERT_TRUE(game->loadLevel("one", ""));
    EXPECT_FLOAT_EQ(clock().start, 1000.0f);
    EXPECT_FLOAT_EQ(elapsed(), 0.0f);

    stepAt(11000.0f);
    ASSERT_FLOAT_EQ(gameTime(), 10000.0f);
    player->hasquad = true;
    // Power-up times are absolute game times. At 10000 these leave 10 s of quad, 5 s of
    // invincibility and half a second until the next pain.
    player->quadtime = 20000.0f;
    player->hasinvinc = true;
    player->invinctime = 15000.0f;
    player->nextpaintime = 10500.0f;
    rules->raceActive = true;

    // The load comes one second after the last step. That second is not game time, so the times
    // are rebased by 10000, not 11000: 20000 becomes 10000, 15000 becomes 5000 and 10500 becomes
    // 500.
    ticks = 12000.0f;
    ASSERT_TRUE(game->loadLevel("one", ""));
    EXPECT_FLOAT_EQ(gameTime(), 0.0f);
    EXPECT_FLOAT_EQ(clock().start, 12000.0f);
    // The interval is the distance between the last two readings, 12000 - 11000.
    EXPECT_FLOAT_EQ(clock().interval, 1000.0f);
    EXPECT_TRUE(clock().running);
    EXPECT_FLOAT_EQ(player->quadtime, 10000.0f);
    EXPECT_FLOAT_EQ(player->invinctime, 5000.0f);
    EXPECT_FLOAT_EQ(player->nextpaintime, 500.0f);
    // Both effects are attached again (the unload dropped every particle system).
    EXPECT_GE(player->particleSystems.size(), 2u);
    // The race clock restarts too, and the last level's race is over.
    EXPECT_FLOAT_EQ(rules->raceTimer.start, 12000.0f);
    EXPECT_FALSE(rules->raceActive);

    // Ten seconds after the restart, 22000 - 12000, the game time meets the rebased end of quad
    // damage exactly.
    stepAt(22000.0f);
    EXPECT_FLOAT_EQ(gameTime(), player->quadtime);
}

// The running flag is only a mark: the clock started at 1000, and a step at 3000 still brings it
// to 2000 although no level is loaded.
TEST_F(GameplayRulesTest, UnloadMarksTheClockStoppedButStepsStillAdvanceIt)
{
    writeLevel("one", levelObject("spawnpoint", "start", 0, 0, {{"startpoint", "true"}}));
    ASSERT_TRUE(game->loadLevel("one", ""));
    game->unloadLevel();
    EXPECT_FALSE(clock().running);
    EXPECT_TRUE(rules->spawnPoints.empty());
    stepAt(3000.0f);
    EXPECT_FLOAT_EQ(gameTime(), 2000.0f);
}

TEST_F(GameplayRulesTest, SavedClocksRoundTripThroughAFileAndSurviveTheRespawn)
{
    writeLevel("one", levelObject("spawnpoint", "start", 0, 0, {{"startpoint", "true"}}));
    ASSERT_TRUE(game->loadLevel("one", ""));
    stepAt(3500.0f);
    // The race starts 2500 ms into the level, so the two clocks hold different values, 12500 and
    // 10000, and a mix-up between them in the save would be noticed.
    rules->startRace();
    stepAt(13500.0f);
    ASSERT_FLOAT_EQ(gameTime(), 12500.0f);
    ASSERT_FLOAT_EQ(raceElapsed(), 10000.0f);

    {
        TiXmlDocument doc;
        // Linking the element passes it to the document, which frees it at the end of this block.
        TiXmlElement* root = new TiXmlElement("save");
        doc.LinkEndChild(root);
        rules->writeState(root);
        EXPECT_STREQ(root->Attribute("raceactive"), "true");
        ASSERT_NE(root->Attribute("timer"), nullptr);
        ASSERT_NE(root->Attribute("racetimer"), nullptr);
        ASSERT_TRUE(doc.SaveFile("saved.xml"));
    }

    // Play on somewhere else, then load the save much later.
    rules->finishRace();
    stepAt(50000.0f);
    // A marker value: any rebasing during the next level start would change it.
    player->quadtime = 777.0f;
    ticks = 90000.0f;
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile("saved.xml"));
    rules->readState(doc.RootElement());
    EXPECT_TRUE(rules->stateRestored);
    EXPECT_TRUE(rules->raceActive);
    // Elapsed time is what survives, not tick values. With the clock now at 90000, the start has
    // to lie at 77500 to give 12500 again.
    EXPECT_FLOAT_EQ(gameTime(), 12500.0f);
    EXPECT_FLOAT_EQ(raceElapsed(), 10000.0f);
    EXPECT_FLOAT_EQ(clock().now, 90000.0f);

    // The level start after the load keeps the restored clocks and shifts no power-up.
    ASSERT_TRUE(game->loadLevel("one", ""));
    // The level start uses up the flag, so the protection covers a single load and the following
    // one restarts the clocks as usual.
    EXPECT_FALSE(rules->stateRestored);
    EXPECT_FLOAT_EQ(gameTime(), 12500.0f);
    EXPECT_FLOAT_EQ(player->quadtime, 777.0f);
    stepAt(91000.0f);
    EXPECT_FLOAT_EQ(gameTime(), 13500.0f);
    EXPECT_FLOAT_EQ(raceElapsed(), 11000.0f);

    // The one after that restarts them again.
    ASSERT_TRUE(game->loadLevel("one", ""));
    EXPECT_FLOAT_EQ(gameTime(), 0.0f);
}

// A save element without any of the rules' attributes is still a valid save: the clocks stay as
// they are, a missing raceactive counts as off, and the restored flag is set.
TEST_F(GameplayRulesTest, SaveWithoutRuleAttributesKeepsClocksAndEndsTheRace)
{
    stepAt(5000.0f);
    rules->startRace();
    stepAt(6000.0f);
    const float start = clock().start, now = clock().now;
    const float raceStart = rules->raceTimer.start;

    TiXmlElement root("save");
    rules->readState(&root);
    EXPECT_FLOAT_EQ(clock().start, start);
    EXPECT_FLOAT_EQ(clock().now, now);
    EXPECT_FLOAT_EQ(rules->raceTimer.start, raceStart);
    EXPECT_FALSE(rules->raceActive);
    EXPECT_TRUE(rules->stateRestored);

    // "raceactive" is on only for exactly "true".
    root.SetAttribute("raceactive", "True");
    rules->readState(&root);
    EXPECT_FALSE(rules->raceActive);
}

// The Game holds the clocks while paused and while the level is inactive; pauses and resumes may
// come twice, and a save from the menu ticks the clock.
TEST_F(GameplayRulesTest, RepeatedPauseAndResumeKeepHeldTimeOutOfBothClocks)
{
    stepAt(1000.0f);
    // Respawning directly, with no level loaded, is enough to restart the clock; here it starts at
    // tick 1000.
    rules->respawnPlayer("", "");
    stepAt(5000.0f);
    rules->startRace();
    stepAt(6000.0f);
    ASSERT_FLOAT_EQ(gameTime(), 5000.0f);
    ASSERT_FLOAT_EQ(raceElapsed(), 1000.0f);

    rules->pauseClocks();
    ticks = 9000.0f;
    rules->tickClock();
    EXPECT_FLOAT_EQ(gameTime(), 5000.0f) << "a held clock stands still";
    // The second pause, at 9000, must not move the beginning of the hold, which stays at 6000. The
    // whole span up to 16000 is left out.
    rules->pauseClocks();
    ticks = 16000.0f;
    rules->resumeClocks();
    // A second resume must not take the same 10000 ms out again, which would push the game time
    // below 5000.
    rules->resumeClocks();
    EXPECT_FLOAT_EQ(gameTime(), 5000.0f);
    EXPECT_FLOAT_EQ(raceElapsed(), 1000.0f);

    // One second after the resume both clocks have gained exactly 1000 ms.
    stepAt(17000.0f);
    EXPECT_FLOAT_EQ(gameTime(), 6000.0f);
    EXPECT_FLOAT_EQ(raceElapsed(), 2000.0f);

    // A resume without a pause changes nothing.
    ticks = 30000.0f;
    rules->resumeClocks();
    EXPECT_FLOAT_EQ(gameTime(), 6000.0f);

    // Outside a race only the game clock is held.
    rules->finishRace();
    const float frozen = raceElapsed();
    rules->pauseClocks();
    ticks = 40000.0f;
    rules->resumeClocks();
    EXPECT_FLOAT_EQ(raceElapsed(), frozen);
    EXPECT_TRUE(rules->raceTimer.paused) << "the finished race stays frozen";
}

// Ticking without a step moves last and now forward but leaves the game time alone: now goes from
// 2000 to 2500 and the 500 ms are not counted.
TEST_F(GameplayRulesTest, TickClockMovesTheClockOnlyWhileNotHeld)
{
    stepAt(2000.0f);
    ticks = 2500.0f;
    const float before = gameTime();
    rules->tickClock();
    EXPECT_FLOAT_EQ(clock().last, 2000.0f);
    EXPECT_FLOAT_EQ(clock().now, 2500.0f);
    EXPECT_FLOAT_EQ(gameTime(), before) << "the save's frame, in which no world steps, is no game time";
}

// Loading a level in the middle of a hold restarts the clock at 13000, yet the hold goes on until
// 16000. Those 3000 ms must not count either, so the level begins at zero on resume.
TEST_F(GameplayRulesTest, LevelLoadedWhileHeldStartsAtZeroWhenResumed)
{
    writeLevel("one", levelObject("spawnpoint", "start", 0, 0, {{"startpoint", "true"}}));
    ASSERT_TRUE(game->loadLevel("one", ""));
    stepAt(8000.0f);
    rules->pauseClocks();
    ticks = 13000.0f;
    ASSERT_TRUE(game->loadLevel("one", ""));
    ticks = 16000.0f;
    rules->resumeClocks();
    EXPECT_FLOAT_EQ(gameTime(), 0.0f);
    stepAt(16010.0f);
    EXPECT_FLOAT_EQ(gameTime(), 10.0f);
    // And the next pause is a real one again.
    rules->pauseClocks();
    // The hold from 16010 to 20000 is left out, so the step at 20010 adds 10 ms to the 10 already
    // played.
    ticks = 20000.0f;
    rules->resumeClocks();
    stepAt(20010.0f);
    EXPECT_FLOAT_EQ(gameTime(), 20.0f);
}

// The save holds 5000 ms and is read at 13000 during a hold that began at 6000. Only the part of
// the hold after the read may be taken out; removing all of it would give a time below the saved
// one.
TEST_F(GameplayRulesTest, SaveLoadedWhileHeldContinuesFromTheSavedTimeWhenResumed)
{
    stepAt(1000.0f);
    rules->respawnPlayer("", "");
    stepAt(6000.0f);
    TiXmlElement root("save");
    rules->writeState(&root);

    rules->pauseClocks();
    ticks = 13000.0f;
    rules->readState(&root);
    ticks = 16000.0f;
    rules->resumeClocks();
    EXPECT_FLOAT_EQ(gameTime(), 5000.0f);
    stepAt(17000.0f);
    EXPECT_FLOAT_EQ(gameTime(), 6000.0f);
}

// A hold the Game forgets to release must not turn the next pause into a no-op.
TEST_F(GameplayRulesTest, SteppingReleasesAForgottenHold)
{
    stepAt(1000.0f);
    rules->respawnPlayer("", "");
    rules->pauseClocks();
    // The step arrives without a resume. It drops the hold and counts the time since 1000 as
    // played, which gives 2000.
    stepAt(3000.0f);
    EXPECT_FLOAT_EQ(gameTime(), 2000.0f);
    rules->pauseClocks();
    ticks = 10000.0f;
    rules->resumeClocks();
    EXPECT_FLOAT_EQ(gameTime(), 2000.0f);
}

// ---- spawn points ---------------------------------------------------------------------------

TEST_F(GameplayRulesTest, SpawnPointChosenByNameElseFirstStartPoint)
{
    // The point named upper carries TRUE, which does not count as a start point because the value
    // is compared exactly. The rock is no spawn point, so four of the five objects are collected.
    writeLevel("spawns", levelObject("spawnpoint", "west", 100, 0) +
                             levelObject("spawnpoint", "upper", 700, 0, {{"startpoint", "TRUE"}}) +
                             levelObject("spawnpoint", "first", 300, 0, {{"startpoint", "true"}}) +
                             levelObject("spawnpoint", "second", 500, 0, {{"startpoint", "true"}}) +
                             levelObject("default", "rock", 600, 400));
    struct Case {
        const char* spawnName;
        const char* expected;
    };
    // A name match wins whether or not the point is a start point, as west and upper show. An
    // empty, unknown or differently cased name falls back to the first start point in file order.
    const Case cases[] = {
        {"west", "west"},     {"", "first"},       {"nomatch", "first"},
        {"second", "second"}, {"WEST", "first"},   {"upper", "upper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spawnName);
        // Moved far outside before each load, so a position left from the previous case cannot
        // satisfy the checks.
        player->setPosition(Vector(-5000, -5000, 0));
        Body::updateWorldVertices(player);
        ASSERT_TRUE(game->loadLevel("spawns", c.spawnName));
        Body* expected = byIdName(c.expected);
        ASSERT_NE(expected, nullptr);
        EXPECT_FLOAT_EQ(player->pos.x, expected->pos.x);
        EXPECT_FLOAT_EQ(player->pos.y, expected->pos.y);
        // Filed in the tree at its new place, though its old place lies outside the level.
        ASSERT_NE(player->quadTreeNode, nullptr);
        EXPECT_TRUE(player->quadTreeNode->contains(player));
        EXPECT_FALSE(player->isfiring);
        EXPECT_FLOAT_EQ(player->nextthink, 0.0f);
        // Collected once per level, in file order.
        ASSERT_EQ(rules->spawnPoints.size(), 4u);
        EXPECT_EQ(rules->spawnPoints[0]->idname, "west");
        EXPECT_EQ(rules->spawnPoints[3]->idname, "second");
    }

    EXPECT_EQ(rules->findSpawnPoint("second"), byIdName("second"));
    EXPECT_EQ(rules->findSpawnPoint("Second"), nullptr);
    EXPECT_EQ(rules->findActiveSpawnPoint(), byIdName("first"));
    Body probe;
    // Lies level between first at x 300 and second at x 500, 100 units from either in x and 50 in
    // y, so the distances are equal.
    probe.setPosition(Vector(400, 50, 0));
    EXPECT_EQ(rules->findNearestSpawnPoint(&probe), byIdName("first")) << "a tie keeps the earlier point";
    // The nearest point need not be a start point: upper at (700, 0) is chosen although its flag
    // does not count.
    probe.setPosition(Vector(690, -20, 0));
    EXPECT_EQ(rules->findNearestSpawnPoint(&probe), byIdName("upper"));
}

// With neither a name match nor a start point, the load still succeeds and the player is not
// moved.
TEST_F(GameplayRulesTest, WithoutAStartPointThePlayerStaysPut)
{
    writeLevel("nostart", levelObject("spawnpoint", "west", 100, 0) + levelObject("default", "rock", 0, 0));
    player->setPosition(Vector(42, 7, 0));
    ASSERT_TRUE(game->loadLevel("nostart", "nomatch"));
    EXPECT_FLOAT_EQ(player->pos.x, 42.0f);
    EXPECT_FLOAT_EQ(player->pos.y, 7.0f);
    EXPECT_EQ(rules->findActiveSpawnPoint(), nullptr);
    // The clock was restarted all the same.
    EXPECT_FLOAT_EQ(gameTime(), 0.0f);

    // With no spawn points at all the search returns null, so callers have to check the result.
    rules->spawnPoints.clear();
    EXPECT_EQ(rules->findNearestSpawnPoint(player), nullptr);
}

// ---- the world step -------------------------------------------------------------------------

TEST_F(GameplayRulesTest, BodiesThinkOnlyOnceTheirTimeLiesStrictlyBelowGameTime)
{
    rules->respawnPlayer("", "");
    ASSERT_FLOAT_EQ(gameTime(), 0.0f);
    CountingBody thinker, idle, broken;
    thinker.thinks = true;
    thinker.nextthink = 0.0f;
    thinker.thinkInterval = 100.0f;
    idle.thinks = false;
    broken.thinks = true;
    // Comparisons with a value that is not a number are false, so the test for a think time below
    // the game time never succeeds.
    broken.nextthink = std::numeric_limits<float>::quiet_NaN();
    for (Body* body : {static_cast<Body*>(&thinker), static_cast<Body*>(&idle), static_cast<Body*>(&broken)})
        game->bodies.push_back(body);

    struct Step {
        float ticks;
        int thinks;
        float nextthink;
    };
    // After thinking, the next time is the current game time plus the interval, not the old due
    // time plus the interval: 1 + 100 = 101, then 102 + 100 = 202.
    const Step steps[] = {
        {1000.0f, 0, 0.0f},    // game time 0 is not above 0
        {1001.0f, 1, 101.0f},  // first step above 0
        {1050.0f, 1, 101.0f},  // not due
        {1101.0f, 1, 101.0f},  // equal is not below
        {1102.0f, 2, 202.0f},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ticks);
        stepAt(s.ticks);
        ++n;
        EXPECT_EQ(thinker.thinks_, s.thinks);
        EXPECT_FLOAT_EQ(thinker.nextthink, s.nextthink);
        // Updates happen on each step, whether or not the body thinks.
        EXPECT_EQ(thinker.updates, n);
        EXPECT_EQ(idle.updates, n);
        EXPECT_EQ(idle.thinks_, 0);
        EXPECT_EQ(broken.thinks_, 0) << "a think time that is not a number never comes";
    }
    // These bodies live on the stack, so they must leave the Game's list before the test ends;
    // teardown would otherwise unload a level that holds dead pointers.
    game->bodies.remove(&thinker);
    game->bodies.remove(&idle);
    game->bodies.remove(&broken);
}

TEST_F(GameplayRulesTest, StepGivesTheHudThePlayer)
{
    // Cleared first, so the pointer checked below can only have come from the step.
    rules->hud.player = nullptr;
    stepAt(2000.0f);
    EXPECT_EQ(rules->hud.player, player);
}

// ---- gib budget -----------------------------------------------------------------------------

TEST_F(GameplayRulesTest, GibBudgetGrantsWhatIsLeft)
{
    struct Case {
        int maxgibs, inUse, request, granted, inUseAfter;
    };
    // The grant is the smaller of the request and the limit minus the gibs in use. In the second
    // case 6 - 8 = -2, so the count comes back negative and the total drops to 6; callers must
    // accept a count below zero.
    const Case cases[] = {
        {10, 8, 5, 2, 10},
        {6, 8, 3, -2, 6},  // budget lowered below the gibs alive
        {10, 0, 5, 5, 5},
        {10, 5, 5, 5, 10}, // exactly full
        {10, 10, 1, 0, 10},
        {0, 0, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxgibs << " " << c.inUse << " " << c.request);
        setGameVar("maxgibs", std::to_string(c.maxgibs));
        rules->gibsInUse = c.inUse;
        // The count is passed by reference: it goes in as the request and comes back as the grant.
        int count = c.request;
        rules->reserveGibs(count);
        EXPECT_EQ(count, c.granted);
        EXPECT_EQ(rules->gibsInUse, c.inUseAfter);
    }
}

TEST_F(GameplayRulesTest, GibBudgetStartsAgainAtEveryLevelLoad)
{
    writeLevel("one", levelObject("spawnpoint", "start", 0, 0, {{"startpoint", "true"}}));
    ASSERT_TRUE(game->loadLevel("one", ""));
    setGameVar("maxgibs", "10");
    int count = 10;
    rules->reserveGibs(count);
    ASSERT_EQ(rules->gibsInUse, 10);
    ASSERT_TRUE(game->loadLevel("one", ""));
    EXPECT_EQ(rules->gibsInUse, 0);
    count = 4;
    rules->reserveGibs(count);
    EXPECT_EQ(count, 4);

    // Clearing the spawn points also resets the gib count, here from the 4 just reserved to 0.
    rules->clearSpawnPoints();
    EXPECT_EQ(rules->gibsInUse, 0);

    // After a save-game load the gibs that came back with it are counted.
    Body* gib = rules->bodyFactory->create("gib");
    ASSERT_EQ(gib->type, "gib");
    // The body is handed over to the Game, so the test does not delete it.
    game->addBody(gib, true);
    TiXmlElement root("save");
    rules->readState(&root);
    // After readState the respawn counts the gib bodies present in the Game, where an ordinary
    // level start sets the count to zero.
    rules->respawnPlayer("one", "");
    EXPECT_EQ(rules->gibsInUse, 1);
}

// ---- drawing --------------------------------------------------------------------------------

TEST_F(GameplayRulesTest, LevelTimerDrawnOnlyWhileDrawTimerIsOn)
{
    rules->respawnPlayer("", "");
    stepAt(13500.0f);

    setGameVar("drawtimer", "0");
    rules->draw(&renderer, 0.0f);
    EXPECT_TRUE(fonts.drawn.empty());
    // The 2D section is opened and closed even when no timer text is drawn.
    EXPECT_EQ(renderer.begins, 1);
    EXPECT_EQ(renderer.ends, 1);

    setGameVar("drawtimer", "1");
    rules->draw(&renderer, 0.0f);
    ASSERT_EQ(fonts.drawn.size(), 1u);
    // The game time is 13500 - 1000 = 12500 ms and is shown in seconds.
    EXPECT_EQ(fonts.drawn[0].text, "Level Time: 12.5");
    EXPECT_FLOAT_EQ(fonts.drawn[0].x, 20.0f);
    EXPECT_FLOAT_EQ(fonts.drawn[0].y, 60.0f);
    EXPECT_EQ(fonts.drawn[0].font, "vera");
    EXPECT_EQ(fonts.drawn[0].size, 14);
    EXPECT_EQ(renderer.begins, 2);
    EXPECT_EQ(renderer.ends, 2);

    // Six significant digits, as the stream writes them.
    stepAt(1000.0f + 1234567.0f);
    fonts.drawn.clear();
    rules->draw(&renderer, 0.0f);
    ASSERT_EQ(fonts.drawn.size(), 1u);
    EXPECT_EQ(fonts.drawn[0].text, "Level Time: 1234.57");
}

TEST_F(GameplayRulesTest, ScreenSizeReachesTheHud)
{
    // The rules keep the size and pass it on to the HUD, so both copies have to change together.
    rules->setScreenSize(1280, 960);
    EXPECT_EQ(rules->screenWidth, 1280);
    EXPECT_EQ(rules->screenHeight, 960);
    EXPECT_EQ(rules->hud.windowWidth, 1280);
    EXPECT_EQ(rules->hud.windowHeight, 960);
}

} // namespace
