/*
 * Checks how spawn points and named points are built, read their parameters, play their effect and
 * place the player. The first tests work on single objects, with at most the shared particle
 * manager behind them. The later ones run real level loads through a fixture that swaps its own
 * renderer, console, rules, body factory and player into the global gameInstance and takes them
 * out again afterwards. A level load there picks a spawn point, moves the player and starts one
 * effect, and the tests read the result from the player's position, particleManager.systems and
 * the captured log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/app/LevelFile.h"
#include "core/console/CommandInterpreter.h"
#include "core/console/ConLine.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/util/BasicTimer.h"
#include "core/world/Body.h"
#include "core/world/BodyFactory.h"
#include "frontend/gui/GUIManager.h"
#include "gameplay/DefaultGameplay.h"
#include "gameplay/Player.h"
#include "objects/GameBodyFactory.h"
#include "objects/NamedPoint.h"
#include "objects/SpawnPoint.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "support/NullRenderer.h"
#include "support/TestFiles.h"

namespace {

// The live systems of one definition id.
std::vector<ParticleSystem*> systemsOf(const std::string& id)
{
    // The pointers are borrowed from the manager and stay valid only while it keeps those systems,
    // so use them before the next shutdown.
    std::vector<ParticleSystem*> found;
    // A system may have no params, so the pointer is tested before its id is read.
    for (ParticleSystem* system : particleManager.systems)
        if (system->params && system->params->id == id)
            found.push_back(system);
    return found;
}

// Loads the shipped particle definitions into the program's manager for one test.
class ShippedParticleDefinitions {
public:
    // BX_GAME_DIR is a compile-time path, so this works from any working directory. The level
    // fixture further down loads the same file by a relative path from its copied game directory
    // instead.
    ShippedParticleDefinitions()
    {
        particleManager.addDefaultDefinition();
        particleManager.loadDefinitions(std::string(BX_GAME_DIR) + "/data/particles/particles.xml");
    }
    // The manager is global to the test program. Without this shutdown the definitions and systems
    // of one test would still be there in the next, and the counts taken there would be wrong.
    ~ShippedParticleDefinitions() { particleManager.shutdown(); }
};

// One way of making a marker body. The label doubles as the test name suffix, so it must be unique
// within its suite and hold only letters, digits and underscores. make returns a new object that
// the caller owns.
struct MarkerCase {
    const char* label;
    std::function<Body*()> make;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// MarkerCase. Failure messages then show the label instead of the raw bytes of the struct.
void PrintTo(const MarkerCase& c, std::ostream* os)
{
    *os << c.label;
}

class SpawnPointDefaults : public ::testing::TestWithParam<MarkerCase> {};

// The default constructor, the factory's type-name constructor and newInstance all give a
// spawn point with the marker's defaults.
TEST_P(SpawnPointDefaults, IsAKindFourMarkerThatShotsPassAndThatShowsNoPain)
{
    // The unique_ptr takes the object over at once, so it is freed even when the ASSERT below
    // leaves the test early.
    std::unique_ptr<Body> body(GetParam().make());
    // The makers return Body pointers, so the cast also proves the dynamic type; a plain Body of
    // the right type name would fail here.
    SpawnPoint* point = dynamic_cast<SpawnPoint*>(body.get());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->type, "spawnpoint");
    EXPECT_EQ(point->bodyKind, 4);
    EXPECT_TRUE(point->hitFlags.has(kHitFlagShotsPass));
    EXPECT_FALSE(point->showdamage);
    EXPECT_FALSE(point->startpoint);
    EXPECT_FALSE(point->takedamage);
    EXPECT_TRUE(point->entity);
}

INSTANTIATE_TEST_SUITE_P(
    Makers, SpawnPointDefaults,
    ::testing::Values(MarkerCase{"DefaultConstructor", [] { return static_cast<Body*>(new SpawnPoint()); }},
                      MarkerCase{"TypeNameConstructor", [] { return static_cast<Body*>(new SpawnPoint("spawnpoint")); }},
                      MarkerCase{"NewInstanceOfThePrototype",
                                 [] {
                                     SpawnPoint prototype("spawnpoint");
                                     // The prototype differs from the defaults on purpose. The
                                     // test expects startpoint to be false on the result, so
                                     // newInstance has to build a fresh object and not copy the
                                     // prototype. The prototype is also gone once the lambda
                                     // returns.
                                     prototype.startpoint = true;
                                     return prototype.newInstance();
                                 }}),
    [](const ::testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.label); });

class NamedPointDefaults : public ::testing::TestWithParam<MarkerCase> {};

// Runs the same three makers as the spawn point suite. The expected values differ in bodyKind,
// which is 0 here and 4 for a spawn point, and that keeps the two markers apart.
TEST_P(NamedPointDefaults, IsAnInvisibleStillMarkerThatShotsPass)
{
    std::unique_ptr<Body> body(GetParam().make());
    NamedPoint* point = dynamic_cast<NamedPoint*>(body.get());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->type, "namedpoint");
    EXPECT_FALSE(point->visible);
    EXPECT_FALSE(point->solid);
    EXPECT_FALSE(point->thinks);
    EXPECT_FALSE(point->textured);
    EXPECT_TRUE(point->hitFlags.has(kHitFlagShotsPass));
    EXPECT_FALSE(point->showdamage);
    EXPECT_EQ(point->bodyKind, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Makers, NamedPointDefaults,
    ::testing::Values(MarkerCase{"DefaultConstructor", [] { return static_cast<Body*>(new NamedPoint()); }},
                      MarkerCase{"TypeNameConstructor", [] { return static_cast<Body*>(new NamedPoint("namedpoint")); }},
                      MarkerCase{"NewInstanceOfThePrototype", [] { return NamedPoint("namedpoint").newInstance(); }}),
    [](const ::testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.label); });

TEST(SpawnPoint, TheTypeNameConstructorSetsTheGivenName)
{
    SpawnPoint spawn("spawnpoint2");
    NamedPoint named("namedpoint2");
    EXPECT_EQ(spawn.type, "spawnpoint2");
    EXPECT_EQ(named.type, "namedpoint2");
    // The objects it makes carry the class's own name again.
    std::unique_ptr<Body> made(spawn.newInstance());
    // The prototype is called "spawnpoint2", yet its product is "spawnpoint": a custom type name
    // is not handed on through newInstance.
    EXPECT_EQ(made->type, "spawnpoint");
}

// One parameter map and the start flag it must lead to. The map is passed to setParams as it
// stands, with names and values in the spelling a level could use.
struct StartPointCase {
    const char* label;
    std::map<std::string, std::string> params;
    bool startpoint;
};

void PrintTo(const StartPointCase& c, std::ostream* os)
{
    *os << c.label;
}

class SpawnPointParams : public ::testing::TestWithParam<StartPointCase> {};

// The name and the value follow different rules. The name matches in any case, so "STARTPOINT"
// works, but the value must be the exact text "true": "True", "1" and "true " with a trailing
// space all leave the flag false.
TEST_P(SpawnPointParams, StartpointIsTrueOnlyForExactlyTrue)
{
    SpawnPoint point;
    point.setParams(GetParam().params);
    EXPECT_EQ(point.startpoint, GetParam().startpoint);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SpawnPointParams,
    ::testing::Values(StartPointCase{"True", {{"startpoint", "true"}}, true},
                      StartPointCase{"NameInAnyCase", {{"StartPoint", "true"}}, true},
                      StartPointCase{"NameShouted", {{"STARTPOINT", "true"}}, true},
                      StartPointCase{"False", {{"startpoint", "false"}}, false},
                      StartPointCase{"ValueCapitalised", {{"startpoint", "True"}}, false},
                      StartPointCase{"One", {{"startpoint", "1"}}, false},
                      StartPointCase{"Yes", {{"startpoint", "yes"}}, false},
                      StartPointCase{"TrailingSpace", {{"startpoint", "true "}}, false},
                      StartPointCase{"Empty", {{"startpoint", ""}}, false},
                      StartPointCase{"Missing", {{"health", "40"}}, false},
                      StartPointCase{"NoParams", {}, false}),
    [](const ::testing::TestParamInfo<StartPointCase>& info) { return std::string(info.param.label); });

TEST(SpawnPoint, ReadsTheGameBodyParamsFirst)
{
    SpawnPoint point;
    // One call has to serve both the general body parameters and the spawn point's own one. The
    // single health value of 250 fills health, maxhealth and initialhealth alike, and "Health"
    // with a capital shows that this name is matched in any case too.
    point.setParams({{"Health", "250"}, {"lives", "3"}, {"startpoint", "true"}});
    EXPECT_EQ(point.health, 250);
    EXPECT_EQ(point.maxhealth, 250);
    EXPECT_EQ(point.initialhealth, 250);
    EXPECT_EQ(point.numlives, 3);
    EXPECT_TRUE(point.startpoint);
}

TEST(SpawnPoint, SpawnEffectIsOneBurstOfItemRespawnAboveThePointThatItDoesNotKeep)
{
    ShippedParticleDefinitions definitions;
    // Checked first, because without this definition a missing effect further down would say
    // nothing about the spawn point.
    ASSERT_NE(particleManager.findDefinition("itemrespawn2"), nullptr);
    SpawnPoint point;
    point.makeRectangleWhite(16, 16);
    point.setPosition(Vector(120, -40, 0.5f));

    // The count is taken relative to what is already running, so the next check sees exactly what
    // one call adds. The lookup by id then shows that the added system is the right one.
    const std::size_t before = particleManager.systems.size();
    point.playSpawnEffect();
    ASSERT_EQ(particleManager.systems.size(), before + 1);
    std::vector<ParticleSystem*> effects = systemsOf("itemrespawn2");
    ASSERT_EQ(effects.size(), 1u);
    ParticleSystem* effect = effects.front();
    EXPECT_FLOAT_EQ(effect->origin.x, 120.0f);
    EXPECT_FLOAT_EQ(effect->origin.y, -40.0f);
    // The effect is raised in z only: the point lies at 0.5 and the effect at 0.5 + 0.2 = 0.7,
    // while x and y stay those of the point.
    EXPECT_FLOAT_EQ(effect->origin.z, 0.7f);
    EXPECT_FLOAT_EQ(effect->endPoint.x, 120.0f);
    EXPECT_FLOAT_EQ(effect->endPoint.y, -40.0f);
    EXPECT_FLOAT_EQ(effect->endPoint.z, 0.7f);
    EXPECT_GT(effect->aliveCount, 0) << "the initial burst was emitted";
    EXPECT_TRUE(point.particleSystems.empty()) << "the effect is not attached to the point";

    // Each call is an effect of its own.
    point.playSpawnEffect();
    EXPECT_EQ(systemsOf("itemrespawn2").size(), 2u);
}

TEST(SpawnPoint, SpawnEffectWithoutDefinitionsDoesNothingHarmful)
{
    // Empties the manager first, so the result does not depend on definitions or systems left by
    // whichever test ran before.
    particleManager.shutdown();
    SpawnPoint point;
    point.playSpawnEffect();
    EXPECT_TRUE(particleManager.systems.empty());
}

// ---------------------------------------------------------------------------------------------
// Spawn points and named points in real levels: the real level reader through the Game's
// factory (falling back to the rules' one), the real rules placing the player.

struct Marker {
    // One marker to write into a generated level. x and y are the centre of its square, and params
    // become the attributes that the level reader hands to the body.
    const char* type;
    const char* idname;
    float x, y;
    std::map<std::string, std::string> params;
};

// Builds a complete level text with a solid floor from x -500 to 500, whose top is at y -8,
// followed by the markers in the order given. That order matters, because the first matching spawn
// point wins. Names and values go in unescaped, so they must not contain quotes, ampersands or
// angle brackets.
std::string levelXml(const std::vector<Marker>& markers)
{
    std::string xml = "<?xml version=\"1.0\" ?>\n<Level name=\"probe\">\n<Objects>\n"
                      "<P type=\"default\" idname=\"floor\">\n"
                      "<params targets=\"\" solid=\"true\" outlined=\"false\" outlinecolour=\"0,0,0,255\" "
                      "outlinewidth=\"1\" texhscale=\"1\" texhshift=\"0\" texvscale=\"1\" texvshift=\"0\" "
                      "texrotate=\"0\" texture=\"\" textured=\"false\" visible=\"true\" z-shift=\"0\" mass=\"0\" />\n"
                      "<verts><v origin=\"-500,-40,0\" colour=\"255,255,255,255\" />"
                      "<v origin=\"500,-40,0\" colour=\"255,255,255,255\" />"
                      "<v origin=\"500,-8,0\" colour=\"255,255,255,255\" />"
                      "<v origin=\"-500,-8,0\" colour=\"255,255,255,255\" /></verts>\n</P>\n";
    for (const Marker& m : markers) {
        // Offsets of 8 to each side make a 16 by 16 square around the centre. A marker at 100, 20
        // gets corners from 92, 12 to 108, 28, so the position the tests expect is the marker's
        // own x and y.
        const auto corner = [&](float dx, float dy) {
            return "<v origin=\"" + std::to_string(m.x + dx) + "," + std::to_string(m.y + dy) +
                   ",0\" colour=\"255,255,255,255\" />";
        };
        xml += std::string("<P type=\"") + m.type + "\" idname=\"" + m.idname + "\">\n" +
               "<params targets=\"\" solid=\"false\" outlined=\"false\" outlinecolour=\"0,0,0,255\" "
               "outlinewidth=\"1\" texhscale=\"1\" texhshift=\"0\" texvscale=\"1\" texvshift=\"0\" "
               "texrotate=\"0\" texture=\"\" textured=\"false\" visible=\"false\" z-shift=\"0\" mass=\"0\" />\n"
               "<verts>" +
               corner(-8, -8) + corner(8, -8) + corner(8, 8) + corner(-8, 8) + "</verts>\n<attributes>";
        for (const auto& p : m.params)
            xml += "<a name=\"" + p.first + "\" value=\"" + p.second + "\" />";
        xml += "</attributes>\n</P>\n";
    }
    return xml + "</Objects>\n</Level>\n";
}

// Gives each level test a private copy of the game directory and a gameInstance set up from
// scratch. SetUp saves the global pointers it replaces and TearDown puts them back, so a new
// global changed in one needs its counterpart in the other.
class SpawnPointLevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy must exist before the working directory moves into it. From then on relative
        // paths such as "data/gamevars.xml" and "maps/probe.xml" resolve inside the copy, and
        // tests can write levels there without touching the real data.
        copyGameDir(dir.path());
        cwd.reset(new ScopedWorkingDir(dir.path()));
        clearCommands();
        clearGameVars();
        loadGameVars("data/gamevars.xml");
        // The lambda captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        setTickSource([this] { return ticks; });
        savedRenderer = gameInstance.renderer;
        gameInstance.renderer = &nullRenderer;
        particleManager.setRenderer(nullptr);
        particleManager.addDefaultDefinition();
        particleManager.loadDefinitions("data/particles/particles.xml");
        savedConsole = gameInstance.console;
        gameInstance.console = new Console();
        gameInstance.registerCommands();

        StdoutCapture quiet;
        rules = new DefaultGameplay();
        // The game takes the rules over here. TearDown frees them through deleteGameplay, so the
        // rules member is only a borrowed pointer and must not be deleted by the fixture.
        gameInstance.setGameplay(rules);
        savedFactory = gameInstance.bodyFactory;
        gameFactory.registerPrototypes();
        gameFactory.setFallback(rules->getBodyFactory());
        gameInstance.bodyFactory = &gameFactory;

        player.reset(rules->createBody("player"));
        ASSERT_NE(dynamic_cast<Player*>(player.get()), nullptr);
        player->makeRectangleWhite(16, 16);
        player->mass = 100.0f;
        // Kept by hand as the inverse of the mass above, 1 / 100 = 0.01. Change both together.
        player->invMass = 0.01f;
        player->calculateBounds();
        // Far from the floor and from the markers of the generated levels, so a player still at
        // this spot after a load was clearly not moved by a spawn point.
        player->setPosition(Vector(-3000, 700, 0));
        // The game gets a raw pointer while the fixture keeps ownership, which is why TearDown
        // clears it before the player is destroyed.
        gameInstance.setPlayer(player.get());
    }

    void TearDown() override
    {
        // The order counts. The level is unloaded while the player, rules and factory still exist,
        // then the game lets go of the player, then the rules are deleted, and only after that is
        // the player freed. GoogleTest calls TearDown even if an ASSERT in SetUp failed.
        gameInstance.unloadLevel();
        gameInstance.deleteOverlay();
        gameInstance.currentLevelName.clear();
        gameInstance.pendingLevelChange = false;
        gameInstance.setPlayer(nullptr);
        {
            StdoutCapture quiet;
            gameInstance.deleteGameplay();
        }
        player.reset();
        // These globals point at members of this fixture until now, and would dangle once it is
        // destroyed.
        gameInstance.bodyFactory = savedFactory;
        gameInstance.renderer = savedRenderer;
        particleManager.shutdown();
        delete gameInstance.console;
        gameInstance.console = savedConsole;
        gameInstance.inputManager.setCurrentTarget("");
        if (gameInstance.guiManager)
            gameInstance.guiManager->shown = true;
        // These pointers are cleared before clearGameVars runs below, so that none of them is
        // carried over into the next test.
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

    // Loads a level and keeps what it printed in loadLog, so tests can check the warnings. The
    // text is read while the capture is still active, and each call replaces the log of the one
    // before.
    bool load(const std::string& level, const std::string& spawnName)
    {
        StdoutCapture quiet;
        const bool loaded = gameInstance.loadLevel(level, spawnName);
        loadLog = quiet.text();
        return loaded;
    }

    // Returns the first body with that idname in body order, or null if there is none. The
    // comparison is exact, and the body still belongs to the game.
    Body* findByIdName(const std::string& idname)
    {
        for (Body* body : gameInstance.bodies)
            if (body->idname == idname)
                return body;
        return nullptr;
    }

    // Goes through the command buffer instead of calling a handler directly, so the commands
    // registered in SetUp take part in the test.
    void run(const std::string& command)
    {
        commandBuffer += command;
        executeCommandBuffer();
    }

    // Matches a whole console line, unlike the searches in loadLog, which accept a part of the
    // text.
    bool consoleHas(const std::string& text) const
    {
        for (const auto& line : gameInstance.console->lines)
            if (line->text == text)
                return true;
        return false;
    }

    // Members are destroyed in reverse order, so cwd goes before the directory it points into.
    // Keep dir declared first.
    TempDir dir;
    std::unique_ptr<ScopedWorkingDir> cwd;
    NullRenderer nullRenderer;
    IRenderer* savedRenderer = nullptr;
    Console* savedConsole = nullptr;
    BodyFactory* savedFactory = nullptr;
    BodyFactory gameFactory;
    DefaultGameplay* rules = nullptr;
    std::unique_ptr<Body> player;
    // The game's clock reads this value. No test here changes it, so time stands still and effects
    // are seen as they were when they started.
    float ticks = 1000.0f;
    std::string loadLog;
};

TEST_F(SpawnPointLevelTest, TheCaveHoldsItsStartAndTheEastLedgeAsSpawnPoints)
{
    ASSERT_TRUE(load("cave", ""));
    SpawnPoint* start = dynamic_cast<SpawnPoint*>(findByIdName("start"));
    SpawnPoint* ledge = dynamic_cast<SpawnPoint*>(findByIdName("eastledge"));
    ASSERT_NE(start, nullptr) << "the level reader makes a SpawnPoint for \"spawnpoint\"";
    ASSERT_NE(ledge, nullptr);
    EXPECT_TRUE(start->startpoint);
    EXPECT_FALSE(ledge->startpoint);
    EXPECT_FALSE(ledge->visible);
    EXPECT_FALSE(ledge->solid);

    // Without a name the player starts at the start point, with one effect there.
    EXPECT_FLOAT_EQ(player->pos.x, 80.0f);
    EXPECT_FLOAT_EQ(player->pos.y, 9.0f);
    std::vector<ParticleSystem*> effects = systemsOf("itemrespawn2");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_FLOAT_EQ(effects[0]->origin.x, 80.0f);
    EXPECT_FLOAT_EQ(effects[0]->origin.y, 9.0f);
    EXPECT_FLOAT_EQ(effects[0]->origin.z, start->pos.z + 0.2f);
}

TEST_F(SpawnPointLevelTest, ARequestedSpawnPointIsUsedThoughItIsNoStartPoint)
{
    ASSERT_TRUE(load("cave", "eastledge"));
    EXPECT_FLOAT_EQ(player->pos.x, 2440.0f);
    EXPECT_FLOAT_EQ(player->pos.y, 259.0f);
    std::vector<ParticleSystem*> effects = systemsOf("itemrespawn2");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_FLOAT_EQ(effects[0]->origin.x, 2440.0f);

    // It stands clear of the rock with ground right under it.
    const float left = player->pos.x - 8, right = player->pos.x + 8;
    const float bottom = player->pos.y - 8, top = player->pos.y + 8;
    bool ground = false;
    for (Body* body : gameInstance.bodies) {
        if (body == player.get() || !body->solid)
            continue;
        // The box around the corners: the level's pieces are convex and the ledge is flat.
        float xmin = 1e9f, xmax = -1e9f, ymin = 1e9f, ymax = -1e9f;
        for (const Vector& v : body->worldVertices) {
            xmin = std::min(xmin, v.x);
            xmax = std::max(xmax, v.x);
            ymin = std::min(ymin, v.y);
            ymax = std::max(ymax, v.y);
        }
        // The comparisons are strict, so a body that only touches the edge does not count as
        // overlapping.
        const bool across = xmin < right && xmax > left;
        if (across && ymin < top && ymax > bottom)
            ADD_FAILURE() << "the player starts inside " << body->idname;
        // The top of a body counts as ground from 4 units below the player's feet up to the feet
        // themselves, here y 247 to 251. One such body is enough, and later ones cannot reset the
        // result.
        ground = ground || (across && ymax <= bottom && ymax >= bottom - 4);
    }
    EXPECT_TRUE(ground) << "nothing solid within 4 units under the east ledge spawn point";
}

TEST_F(SpawnPointLevelTest, AnUnknownSpawnNameFallsBackToTheStartPoint)
{
    // The ledge is called "eastledge", so the capitals alone make the name unknown. The load still
    // succeeds, and the wrong name shows only in the log and in the place where the player starts.
    ASSERT_TRUE(load("cave", "EastLedge"));
    EXPECT_FLOAT_EQ(player->pos.x, 80.0f) << "spawn names are exact";
    EXPECT_FLOAT_EQ(player->pos.y, 9.0f);
    // The author of the exit that asked for it hears of the misspelt name.
    EXPECT_NE(loadLog.find("maps/cave.xml: no spawn point is named \"EastLedge\"; the player starts at the "
                           "level's start point"),
              std::string::npos)
        << loadLog;
}

struct SpawnChoice {
    const char* label;
    std::vector<Marker> markers;
    const char* spawnName;
    // False means that no spawn point applies. Then x and y are ignored, and the test expects the
    // player at the fixture's initial position together with a warning in the log.
    bool moved;
    float x, y;
};

void PrintTo(const SpawnChoice& c, std::ostream* os)
{
    *os << c.label;
}

// Adds parameters to the level fixture. Each case runs its own SetUp and TearDown with a fresh
// directory, so all of them can write the same probe level.
class SpawnPointChoiceTest : public SpawnPointLevelTest, public ::testing::WithParamInterface<SpawnChoice> {};

TEST_P(SpawnPointChoiceTest, PlacesThePlayerAtTheChosenPoint)
{
    const SpawnChoice& c = GetParam();
    writeFile("maps/probe.xml", levelXml(c.markers));
    ASSERT_TRUE(load("probe", c.spawnName));
    if (c.moved) {
        EXPECT_FLOAT_EQ(player->pos.x, c.x);
        EXPECT_FLOAT_EQ(player->pos.y, c.y);
        EXPECT_EQ(systemsOf("itemrespawn2").size(), 1u);
        EXPECT_EQ(loadLog.find("has no spawn point"), std::string::npos) << loadLog;
    } else {
        // Left where he was in the last level, perhaps inside a wall or over nothing.
        EXPECT_NE(loadLog.find("maps/probe.xml has no spawn point with \"startpoint\" \"true\"; the player stays "
                               "where he was"),
                  std::string::npos)
            << loadLog;
        EXPECT_FLOAT_EQ(player->pos.x, -3000.0f) << "no spawn point: the player stays where it was";
        EXPECT_FLOAT_EQ(player->pos.y, 700.0f);
        EXPECT_TRUE(systemsOf("itemrespawn2").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SpawnPointChoiceTest,
    ::testing::Values(
        SpawnChoice{"TwoStartPointsTheFirstInBodyOrder",
                    {{"spawnpoint", "a", 100, 20, {{"startpoint", "true"}}},
                     {"spawnpoint", "b", -100, 20, {{"startpoint", "true"}}}},
                    "", true, 100, 20},
        SpawnChoice{"NamedOneWithoutStartFlag",
                    {{"spawnpoint", "a", 100, 20, {{"startpoint", "true"}}}, {"spawnpoint", "b", -100, 60, {}}},
                    "b", true, -100, 60},
        SpawnChoice{"NoStartFlagAndNoName",
                    {{"spawnpoint", "a", 100, 20, {}}, {"spawnpoint", "b", -100, 60, {{"startpoint", "false"}}}},
                    "", false, 0, 0},
        SpawnChoice{"CapitalisedTrueIsNoStartFlag", {{"spawnpoint", "a", 100, 20, {{"startpoint", "True"}}}}, "",
                    false, 0, 0},
        SpawnChoice{"ANamedPointIsNoSpawnPoint",
                    {{"namedpoint", "n", 40, 40, {}}, {"spawnpoint", "s", -60, 20, {{"startpoint", "true"}}}}, "n",
                    true, -60, 20}),
    [](const ::testing::TestParamInfo<SpawnChoice>& info) { return std::string(info.param.label); });

TEST_F(SpawnPointLevelTest, WarpNearestMovesThePlayerToTheNearestNamedPoint)
{
    // The player starts at 0, 20. "near" is 150 across and 280 up, "near2" is 150 across and 280
    // down, so both are about 317.6 away, while "far" is 400 away although it comes first in the
    // level.
    writeFile("maps/probe.xml", levelXml({{"spawnpoint", "s", 0, 20, {{"startpoint", "true"}}},
                                          {"namedpoint", "far", 400, 20, {}},
                                          {"namedpoint", "near", -150, 300, {}},
                                          {"namedpoint", "near2", 150, -260, {}}}));
    ASSERT_TRUE(load("probe", ""));
    ASSERT_NE(dynamic_cast<NamedPoint*>(findByIdName("near")), nullptr);
    // Set to something other than zero, so the checks below show that the warp also stops the
    // player.
    player->vel = Vector(50, 60, 0);
    run("warpnearest");
    // Both "near" points lie at the same distance; the first found wins.
    EXPECT_FLOAT_EQ(player->pos.x, -150.0f);
    EXPECT_FLOAT_EQ(player->pos.y, 300.0f);
    EXPECT_FLOAT_EQ(player->vel.x, 0.0f);
    EXPECT_FLOAT_EQ(player->vel.y, 0.0f);
}

TEST_F(SpawnPointLevelTest, WarpNearestWithoutNamedPointsLeavesThePlayer)
{
    ASSERT_TRUE(load("cave", ""));
    // Drops the lines written during the load, so the message found below can only come from the
    // command.
    gameInstance.console->lines.clear();
    run("warpnearest");
    EXPECT_TRUE(consoleHas("Couldn't find a named node"));
    EXPECT_FLOAT_EQ(player->pos.x, 80.0f);
    EXPECT_FLOAT_EQ(player->pos.y, 9.0f);
}

// A save game stores a spawn point with its level parameters, so its start flag comes back
// though it writes no state of its own.
TEST_F(SpawnPointLevelTest, TheStartFlagComesBackFromASaveGame)
{
    ASSERT_TRUE(load("cave", ""));
    {
        TiXmlDocument out;
        TiXmlElement save("save");
        // The element is filled before it is inserted, because TinyXML's InsertEndChild stores a
        // copy and later additions to save would not reach the document.
        writeLevelObjects(&save, gameInstance.bodies);
        out.InsertEndChild(save);
        ASSERT_TRUE(out.SaveFile(dir.file("probe-save.xml")));
    }
    // A new document read from disk, after the written one has gone out of scope, so the restored
    // flags can only come from the file.
    TiXmlDocument in;
    ASSERT_TRUE(in.LoadFile(dir.file("probe-save.xml")));
    std::vector<Body*> restored;
    {
        StdoutCapture quiet;
        ASSERT_TRUE(readSavedObjects(in.RootElement(), restored));
    }
    std::map<std::string, SpawnPoint*> byName;
    for (Body* body : restored)
        if (SpawnPoint* point = dynamic_cast<SpawnPoint*>(body))
            byName[point->idname] = point;
    // Two entries are the cave's start and east ledge. The check also guards the lookups below,
    // since operator[] would insert a null pointer for a missing name.
    ASSERT_EQ(byName.size(), 2u);
    EXPECT_TRUE(byName["start"]->startpoint);
    EXPECT_FALSE(byName["eastledge"]->startpoint);
    EXPECT_FLOAT_EQ(byName["eastledge"]->pos.x, 2440.0f);
    EXPECT_FLOAT_EQ(byName["eastledge"]->pos.y, 259.0f);
    // The restored bodies were handed to this test and not added to the game, so they are freed
    // here.
    for (Body* body : restored)
        delete body;
}

} // namespace
