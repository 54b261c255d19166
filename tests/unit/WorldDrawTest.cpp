/*
 * Tests how the game places its camera, orders its bodies and draws a frame, in three stages of
 * growing reality. The camera tests move a bare body with no drawing at all, the order tests let
 * the game draw into a renderer that only notes names, and the window tests run the global game
 * instance in a real window and read pixels back. The window tests share that global instance, so
 * their fixture swaps in its own renderer, console, input and clock and undoes this afterwards.
 * Game variables have to be loaded before the game looks them up, because it keeps pointers to
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/console/CommandInterpreter.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/input/GameInput.h"
#include "core/util/BasicTimer.h"
#include "core/world/Body.h"
#include "frontend/gui/GUIManager.h"
#include "gameplay/Player.h"
#include "presentation/fx/OverlayEffect.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/render/Frustum.h"
#include "presentation/render/Renderer.h"
#include "support/NullRenderer.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

namespace {

// The player stands at the origin in these cases, so start and expected are also the camera's
// offsets from the player.
struct CameraCase {
    const char* name;
    Vector start;
    float dt;
    Vector expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CameraCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const CameraCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChaseCameraTest : public ::testing::TestWithParam<CameraCase> {
protected:
    ~ChaseCameraTest() override { game.deleteSubsystems(); }
    Game game;
    Body player;
};

TEST_P(ChaseCameraTest, CameraPointAfterOneFrame)
{
    player.renderpos.setXYZ(0, 0, 0);
    player.camera = GetParam().start;
    game.player = &player;
    game.updateCamera(GetParam().dt);
    EXPECT_NEAR(player.camera.x, GetParam().expected.x, 1e-3f);
    EXPECT_NEAR(player.camera.y, GetParam().expected.y, 1e-3f);
    // The body belongs to the fixture, so the game gives up its pointer before the subsystems are
    // deleted.
    game.player = nullptr;
}

// The point (300, 400) is 500 away, and 128/500 of it is (76.8, 102.4). From 100 units a frame of
// 0.1 covers 100 * 0.1 = 10 and leaves 90, while a frame of 3.0 would cover 300 and is held to
// 100. The point (1.5, -1) is about 1.8 away, inside the two units. The case names become part of
// the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Distances, ChaseCameraTest,
    ::testing::Values(
        // A jump of 500 units leaves the camera exactly 128 behind, on the line it came from.
        CameraCase{"FarIsPulledTo128", Vector(300, 400, 0), 0.016f, Vector(76.8f, 102.4f, 0)},
        CameraCase{"NearClosesInByDistanceTimesDt", Vector(100, 0, 0), 0.1f, Vector(90, 0, 0)},
        CameraCase{"WithinTwoStays", Vector(1.5f, -1, 0), 0.5f, Vector(1.5f, -1, 0)},
        // A frame of several seconds must not throw the camera past the player.
        CameraCase{"LongFrameStopsOnThePlayer", Vector(100, 0, 0), 3.0f, Vector(0, 0, 0)}),
    [](const ::testing::TestParamInfo<CameraCase>& info) { return std::string(info.param.name); });

TEST(ChaseCamera, ClosesInOnAStandingPlayerAndStopsWithinTwoUnits)
{
    Game game;
    Body player;
    player.renderpos.setXYZ(40, 10, 0);
    player.camera.setXYZ(140, 10, 0);
    game.player = &player;
    // This is the starting distance, 140 - 40. Each frame takes 1.6 percent off it, so two units
    // are reached after about 243 frames and the rest of the 2000 show that the camera stays put.
    float previous = 100.0f;
    for (int frame = 0; frame < 2000; ++frame) {
        game.updateCamera(0.016f);
        float d = std::fabs(player.camera.x - 40.0f);
        // Equal distances are allowed, since the camera no longer moves once it rests.
        ASSERT_LE(d, previous);
        previous = d;
    }
    EXPECT_LE(previous, 2.0f);
    // The last step starts above 2 and leaves 98.4 percent of that, so the camera cannot rest
    // closer than about 1.97.
    EXPECT_GT(previous, 1.9f) << "it rests once within two units";
    game.player = nullptr;
    game.deleteSubsystems();
}

// Records the bodies the world drawing hands to the renderer.
class BodyRecorder : public NullRenderer {
public:
    void drawBody(Body* body) override { drawn.push_back(body->idname); }
    // The game asks this to learn whether it is drawing the bloom pass, so a test can switch
    // passes without a real capture.
    bool isCapturing() override { return capturing; }
    std::vector<std::string> drawn;
    bool capturing = false;
};

// The bodies are added as front, back, mid, while their depths sort as back (-4), mid (0), front
// (2). The two orders differ, so the recorded names tell which list was drawn.
class BodyOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearGameVars();
        // The lookup follows the clearing, so the game holds the same variables that the tests
        // later change through getGameVar.
        game.lookUpVariables();
        game.renderer = &recorder;
        for (auto spec : {std::make_pair("front", 2.0f), std::make_pair("back", -4.0f), std::make_pair("mid", 0.0f)}) {
            Body* body = new Body();
            body->idname = spec.first;
            body->zShift = spec.second;
            // Only mid glows, which makes it the one body expected in the culled bloom pass.
            body->bHasGlow = body->idname == "mid";
            body->makeRectangleWhite(8, 8);
            Body::updateWorldVertices(body);
            body->calculateBounds();
            game.addBody(body, false);
        }
        // The visible list is filled by hand, so the result does not depend on a camera or a
        // frustum.
        game.visibleBodies.assign(game.bodies.begin(), game.bodies.end());
        game.sortByDepth(game.visibleBodies);
    }

    void TearDown() override
    {
        // The recorder is a member of this fixture, so the game gets its own renderer back before
        // it tears anything down.
        game.renderer = saved;
        game.deleteAllBodies();
        game.deleteSubsystems();
        clearGameVars();
    }

    BodyRecorder recorder;
    Game game;
    // This must be declared after game, because members are initialised in order of declaration
    // and the value is read from game.
    IRenderer* saved = game.renderer;
};

TEST_F(BodyOrderTest, ListOrderWithoutCullingDepthOrderWithIt)
{
    // The setting is changed between two draws of the same game, so drawBodies has to read it at
    // each call.
    getGameVar("frustumcull")->setValue("0");
    game.drawBodies();
    EXPECT_EQ(recorder.drawn, (std::vector<std::string>{"front", "back", "mid"}));

    recorder.drawn.clear();
    getGameVar("frustumcull")->setValue("1");
    game.drawBodies();
    EXPECT_EQ(recorder.drawn, (std::vector<std::string>{"back", "mid", "front"}));
}

TEST_F(BodyOrderTest, TheBloomPassSkipsBodiesWithoutGlowOnlyWhenCulling)
{
    recorder.capturing = true;
    getGameVar("frustumcull")->setValue("1");
    game.drawBodies();
    EXPECT_EQ(recorder.drawn, (std::vector<std::string>{"mid"}));

    recorder.drawn.clear();
    getGameVar("frustumcull")->setValue("0");
    game.drawBodies();
    EXPECT_EQ(recorder.drawn.size(), 3u);
}

// The real gameInstance drawing into a real window.
class WorldWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs a display (./test.sh starts Xvfb)";
        // The working directory is this temporary copy, so relative paths such as
        // data/gamevars.xml are found in it and the tests write nothing into the real game
        // directory.
        copyGameDir(dir.path());
        clearCommands();
        clearGameVars();
        loadGameVars("data/gamevars.xml");
        // The tree an earlier test left holds the variables the registry has just deleted.
        gameInstance.quadTree.build(Vector(0, 0, 0), 4096.0f, 2);
        window.reset(new RenderWindow(640, 480));
        ASSERT_TRUE(window->ok()) << window->error();
        savedRenderer = gameInstance.renderer;
        savedConsole = gameInstance.console;
        gameInstance.renderer = &window->renderer();
        gameInstance.console = new Console();
        particleManager.setRenderer(gameInstance.renderer);
        // This has to come after loadGameVars, since it stores pointers to the variables that were
        // just loaded.
        gameInstance.lookUpVariables();
        input.setRenderer(gameInstance.renderer);
        gameInstance.gameplayInput = &input;
        // The game's clock now reads the ticks member, so time moves only when a test adds to it.
        // The lambda holds this fixture's address and must be removed before the fixture dies.
        setTickSource([this] { return ticks; });
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even when an ASSERT in SetUp or in the test has failed, so the
        // instance may still be paused or hold an overlay here.
        if (gameInstance.paused)
            gameInstance.unpause();
        gameInstance.deleteOverlay();
        gameInstance.unloadLevel();
        gameInstance.player = nullptr;
        gameInstance.gameplayInput = nullptr;
        gameInstance.currentLevelName.clear();
        gameInstance.guiManager->shown = true;
        gameInstance.inputManager.setCurrentTarget("");
        // A null here means that SetUp gave up before it swapped the renderer and console.
        // Deleting the console then would destroy one that this fixture did not make.
        if (savedRenderer) {
            gameInstance.renderer = savedRenderer;
            delete gameInstance.console;
            gameInstance.console = savedConsole;
        }
        particleManager.setRenderer(nullptr);
        particleManager.shutdown();
        // These are the pointers cached by lookUpVariables. They go to null before clearGameVars
        // deletes what they point to.
        gameInstance.chasecam = gameInstance.gravity = gameInstance.frustumcull = nullptr;
        gameInstance.frustumcull2 = gameInstance.collideoutsidefrustum = gameInstance.drawgrid = nullptr;
        gameInstance.drawboundingspheres = gameInstance.drawboundingboxes = gameInstance.drawsky = nullptr;
        gameInstance.drawbloom = gameInstance.drawparticles = gameInstance.bodyinfo = nullptr;
        gameInstance.partcileinfo = gameInstance.drawspeed = gameInstance.debuginfo = nullptr;
        gameInstance.movierecord = nullptr;
        setTickSource(nullptr);
        // The window owns the renderer, so it goes only after the game and the particle manager
        // have let go of it.
        window.reset();
        clearCommands();
        clearGameVars();
    }

    // A plain body of the player's kind, or a real Player where the test needs one.
    Body* makePlayer(float x, float y, bool realPlayer = false)
    {
        if (realPlayer) {
            playerBody.reset(new Player());
        } else {
            playerBody.reset(new Body());
            playerBody->bodyKind = 1;
        }
        playerBody->makeRectangleWhite(16, 16);
        playerBody->setPosition(Vector(x, y, 0));
        // The camera starts on the player, so the chase has no distance to close in the first
        // frame.
        playerBody->camera.setXYZ(x, y, 0);
        Body::updateWorldVertices(playerBody.get());
        playerBody->calculateBounds();
        // The game only borrows the pointer. The fixture owns the body, and a second call to this
        // method frees the first one.
        gameInstance.player = playerBody.get();
        return playerBody.get();
    }

    // The frame as runFrame draws it, without the swap.
    void drawScene()
    {
        gameInstance.renderer->beginFrame();
        if (gameInstance.frustumcull && gameInstance.frustumcull->intValue != 0)
            gameInstance.collectVisibleBodies();
        gameInstance.renderScene();
    }

    TempDir dir;
    // This is declared after dir because its initialiser needs the directory's path.
    ScopedWorkingDir cwd{dir.path()};
    std::unique_ptr<RenderWindow> window;
    IRenderer* savedRenderer = nullptr;
    Console* savedConsole = nullptr;
    GameInput input;
    std::unique_ptr<Body> playerBody;
    float ticks = 1000.0f;
};

TEST_F(WorldWindowTest, TheCursorAimsAtThePlaneZeroUnderIt)
{
    ScopedGameVar chase("chasecam", "0");
    Body* player = makePlayer(50, 20, true);
    // (320, 240) is the centre of the 640 by 480 window. With the chase camera off the view is
    // centred on the player, so the aim must fall on (50, 20).
    input.mouseX = 320;
    input.mouseY = 240;
    drawScene();
    // This is a reference, so it shows the new aim after each later draw. The second half of the
    // test takes a copy.
    const Vector& aimed = static_cast<Player*>(player)->worldAimPoint;
    EXPECT_NEAR(aimed.x, 50.0f, 1.0f);
    EXPECT_NEAR(aimed.y, 20.0f, 1.0f);
    EXPECT_NEAR(aimed.z, 0.0f, 1e-3f);

    // Right of and below the centre: the aim lies right of and below the player, on z = 0, and
    // the unprojected point of its screen position sits on the same ray.
    input.mouseX = 480;
    input.mouseY = 400;
    drawScene();
    const Vector aim = aimed;
    // Window y grows downwards and world y upwards, so moving the cursor down must lower aim.y.
    EXPECT_GT(aim.x, 100.0f);
    EXPECT_LT(aim.y, -30.0f);
    EXPECT_NEAR(aim.z, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(player->aimPoint.x, 480.0f);
    EXPECT_FLOAT_EQ(player->aimPoint.y, 400.0f);
    const float length = std::sqrt(player->aimDirection.x * player->aimDirection.x +
                                   player->aimDirection.y * player->aimDirection.y +
                                   player->aimDirection.z * player->aimDirection.z);
    EXPECT_NEAR(length, 1.0f, 1e-4f);
    // This is the 2-D cross product of the aim direction and the line from the player at (50, 20)
    // to the aimed point. It is zero when the two are parallel.
    EXPECT_NEAR(player->aimDirection.x * (aim.y - 20.0f) - player->aimDirection.y * (aim.x - 50.0f), 0.0f, 1e-2f);
    // The 2-D crosshair and the camera's 160 by 160 pixel offset agree in direction.
    EXPECT_NEAR((aim.x - 50.0f) / (aim.y - 20.0f), -1.0f, 0.02f);
}

// After the window shrinks the cursor may lie beyond it until the mouse next moves: it aims
// from the window's edge, where the crosshair stands, not at the level's origin.
TEST_F(WorldWindowTest, ACursorBeyondTheWindowAimsFromItsEdge)
{
    ScopedGameVar chase("chasecam", "0");
    Player* player = static_cast<Player*>(makePlayer(300, 200, true));
    input.mouseX = 640;
    input.mouseY = 480;
    drawScene();
    // The bottom-right corner gives the reference. It is copied because the loop below overwrites
    // the player's aim point.
    const Vector corner = player->worldAimPoint;
    ASSERT_GT(corner.x, 400.0f);
    ASSERT_LT(corner.y, 100.0f);

    // The three points lie beyond the window in both directions, only downwards and only to the
    // right, so each axis is shown to be limited by itself.
    const float beyond[][2] = {{1000, 700}, {640, 2000}, {5000, 480}};
    for (const auto& at : beyond) {
        input.mouseX = at[0];
        input.mouseY = at[1];
        // The old aim is wiped first. Otherwise a frame that failed to compute one would leave the
        // last corner value and pass.
        player->worldAimPoint = Vector(0, 0, 0);
        drawScene();
        SCOPED_TRACE(std::to_string(at[0]) + "," + std::to_string(at[1]));
        EXPECT_NEAR(player->worldAimPoint.x, corner.x, 0.5f);
        EXPECT_NEAR(player->worldAimPoint.y, corner.y, 0.5f);
        EXPECT_FLOAT_EQ(player->aimPoint.x, 640.0f) << "the crosshair stands at the edge";
        EXPECT_FLOAT_EQ(player->aimPoint.y, 480.0f);
    }
    input.mouseX = -300;
    input.mouseY = -40;
    drawScene();
    EXPECT_LT(player->worldAimPoint.x, 0.0f);
    EXPECT_GT(player->worldAimPoint.y, 300.0f) << "above and left of the player, from the top-left corner";
}

TEST_F(WorldWindowTest, TheCrosshairIsDrawnAtTheCursorButNotIntoTheBlurTexture)
{
    makePlayer(50, 20);
    input.mouseX = 100;
    input.mouseY = 100;
    auto brightness = [this] {
        long sum = 0;
        // Rows are read from the bottom up while the mouse counts from the top, hence 480 - 100.
        // Taking 16 off both coordinates centres the 32 by 32 square on the cursor.
        for (const Rgba& p : window->readPixels(100 - 16, 480 - 100 - 16, 32, 32))
            sum += p.r + p.g + p.b;
        return sum;
    };
    drawScene();
    const long withCrosshair = brightness();
    // A body that is not of the player's kind gets no crosshair, so the second picture is the same
    // scene without it.
    gameInstance.player->bodyKind = 0;
    drawScene();
    const long without = brightness();
    // The margin is 8160, about what eleven black pixels turned white would add.
    EXPECT_GT(withCrosshair, without + 32 * 255) << withCrosshair << " vs " << without;
}

// P in the fade in after a level change: the paused picture keeps the fade where it stood, and
// it goes on from there at the resume. It was left out, showing the level in full light.
TEST_F(WorldWindowTest, APauseKeepsTheFadeOverThePictureWhereItStood)
{
    ScopedGameVar bloom("drawbloom", "0");
    makePlayer(80, 9);
    ASSERT_TRUE(gameInstance.loadLevel("cave", "start"));
    // The interface is hidden so that its pixels do not count as lit parts of the level.
    gameInstance.guiManager->shown = false;
    auto litShare = [this] {
        // Below the paused picture, which stands in the middle of the window.
        std::size_t lit = 0;
        const std::vector<Rgba> pixels = window->readPixels(0, 0, 640, 160);
        for (const Rgba& p : pixels) {
            // The three channels add up to at most 765, so 30 passes over near-black pixels.
            if (p.r + p.g + p.b > 30)
                ++lit;
        }
        return static_cast<float>(lit) / static_cast<float>(pixels.size());
    };
    ticks += 25;
    gameInstance.runFrame();
    ticks += 25;
    gameInstance.runFrame();
    ASSERT_GT(litShare(), 0.5f) << "the cave should fill the picture";

    gameInstance.startFadeOverlay();
    ticks += 100;
    gameInstance.runFrame();
    OverlayEffect* fade = gameInstance.overlay;
    ASSERT_NE(fade, nullptr);
    // The value is copied before the pause, because fade points to the live overlay and would show
    // any change on both sides of the comparison.
    const float elapsed = fade->elapsed;
    gameInstance.pause();
    // The clock moves on by 1500 ticks during the pause. After the resume the same 1500 ticks are
    // enough to finish the fade, which shows that the pause alone held it back.
    for (int i = 0; i < 3; ++i) {
        ticks += 500;
        gameInstance.runFrame();
    }
    EXPECT_LT(litShare(), 0.05f) << "the level shows through the fade while paused";
    ASSERT_EQ(gameInstance.overlay, fade);
    EXPECT_FLOAT_EQ(fade->elapsed, elapsed) << "the fade waits through the pause";
    // Pictures are kept only when this variable names a directory, and the result of saving them
    // does not affect the test.
    if (const char* keep = std::getenv("BX_KEEP_SCREENSHOTS"))
        window->saveScreenshot(std::string(keep) + "/worlddraw_pausedfade.png");

    gameInstance.unpause();
    for (int i = 0; i < 3; ++i) {
        ticks += 500;
        gameInstance.runFrame();
    }
    EXPECT_EQ(gameInstance.overlay, nullptr) << "it runs out after the resume";
    EXPECT_GT(litShare(), 0.5f);
    gameInstance.guiManager->shown = true;
}

TEST_F(WorldWindowTest, TheCaveIsDrawnAroundItsSpawnPoint)
{
    ScopedGameVar cull("frustumcull", "1");
    ASSERT_TRUE(gameInstance.loadLevel("cave", "start"));
    // No player is made in this test, so the level's own view point, set while loading at the
    // start spawn, is what places the picture.
    EXPECT_NEAR(gameInstance.levelViewPoint.x, 80.0f, 1e-3f);
    // As in the game, a frame collects its bodies with the view the previous frame set up.
    drawScene();
    drawScene();

    std::vector<Rgba> pixels = window->readPixels(0, 0, 640, 480);
    std::size_t lit = 0;
    for (const Rgba& p : pixels) {
        if (p.r + p.g + p.b > 30)
            ++lit;
    }
    // That is 230400 of the 307200 pixels.
    EXPECT_GT(lit, pixels.size() * 3 / 4) << "the cave should fill most of the picture";
    // The two limits belong together: some bodies must pass the culling, and some must not.
    EXPECT_GT(gameInstance.visibleBodies.size(), 5u);
    EXPECT_LT(gameInstance.visibleBodies.size(), gameInstance.bodies.size()) << "the far parts are culled";

    // This picture goes into the temporary directory and checks that saving works.
    const std::string shot = dir.file("cave.png");
    ASSERT_TRUE(window->saveScreenshot(shot));
    if (const char* keep = std::getenv("BX_KEEP_SCREENSHOTS"))
        window->saveScreenshot(std::string(keep) + "/worlddraw_cave.png");
}

} // namespace
