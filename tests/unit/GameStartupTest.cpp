#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/app/MainLoop.h"
#include "core/console/CommandInterpreter.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/input/GameInput.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/Renderer.h"
#include "support/NullRenderer.h"
#include "support/TestFiles.h"

namespace {

using Lines = std::vector<std::string>;

// A Game whose frame only counts itself, or throws when told to.
class CountingGame : public Game {
public:
    void runFrame() override
    {
        ++frames;
        if (throwInFrame)
            throw std::runtime_error("frame failed");
    }
    int frames = 0;
    bool throwInFrame = false;
};

// The real SDL event queue feeding the "game" target, whose binds run one command that throws
// (as a standard library call in a handler may) and one that records its argument.
class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the event queue needs a display (./test.sh starts Xvfb)";
        setenv("SDL_VIDEODRIVER", "x11", 0);
        // The test X server now and then hangs up on a new client; the next one gets through.
        for (int attempt = 0; attempt < 50 && !SDL_WasInit(SDL_INIT_VIDEO); ++attempt)
            SDL_InitSubSystem(SDL_INIT_VIDEO);
        ASSERT_TRUE(SDL_WasInit(SDL_INIT_VIDEO)) << SDL_GetError();
        SDL_Event stale;
        while (SDL_PollEvent(&stale)) {
        }

        clearCommands();
        clearGameVars();
        commandBuffer.clear();
        registerScriptCommands();
        registerCommand("needs three arguments", "boom", [] { getCommandArg(2); });
        registerCommand("records its argument", "mark", [this] { marks.push_back(getCommandArg(0)); });

        GameInput* input = new GameInput();
        game.gameplayInput = input;
        input->registerCommands();
        game.inputManager.registerTarget("game", input);
        game.inputManager.setCurrentTarget("game");
        game.inputManager.keymap = {{SDLK_F5, "f5"}, {SDLK_F6, "f6"}};
        input->binds = {{"f5", "boom"}, {"f6", "mark six"}};
    }

    void TearDown() override
    {
        game.deleteSubsystems();
        clearCommands();
        clearGameVars();
        commandBuffer.clear();
        SDL_Quit();
    }

    // A press and its release.
    static void push(int key)
    {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = static_cast<SDLKey>(key);
        ASSERT_EQ(SDL_PushEvent(&event), 0);
        event.type = event.key.type = SDL_KEYUP;
        event.key.state = SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&event), 0);
    }

    static void pushQuit()
    {
        SDL_Event event = {};
        event.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&event), 0);
    }

    CountingGame game;
    Lines marks;
};

TEST_F(MainLoopTest, ACommandThatThrowsWhileEventsAreHandledCostsOnlyThatPass)
{
    push(SDLK_F5);
    push(SDLK_F6);
    ASSERT_NO_THROW(runMainLoopPass(game));
    EXPECT_EQ(game.frames, 0) << "the failed pass runs no frame";
    EXPECT_TRUE(marks.empty());
    EXPECT_EQ(commandBuffer, "");

    // The event behind the failing one is still queued and reaches its bind in the next pass.
    ASSERT_NO_THROW(runMainLoopPass(game));
    EXPECT_EQ(marks, (Lines{"six"}));
    EXPECT_EQ(game.frames, 1);
    EXPECT_FALSE(game.isQuitting());
}

TEST_F(MainLoopTest, AFrameThatThrowsIsDroppedAndTheNextOneRuns)
{
    game.throwInFrame = true;
    {
        // Told in the log once, however many frames fail the same way.
        StdoutCapture out;
        for (int i = 0; i < 3; ++i)
            ASSERT_NO_THROW(runMainLoopPass(game));
        EXPECT_EQ(out.text(), "A frame failed and was dropped: frame failed\n");
    }
    game.throwInFrame = false;
    push(SDLK_F6);
    ASSERT_NO_THROW(runMainLoopPass(game));
    EXPECT_EQ(game.frames, 4);
    EXPECT_EQ(marks, (Lines{"six"}));
}

TEST_F(MainLoopTest, AQuitEventLetsTheRestOfTheDrainThroughAndRunsNoFrame)
{
    push(SDLK_F6);
    pushQuit();
    push(SDLK_F6);
    runMainLoopPass(game);
    EXPECT_TRUE(game.isQuitting());
    EXPECT_EQ(marks, (Lines{"six", "six"}));
    EXPECT_EQ(game.frames, 0);
}

// "savegame name; quit": the quit leaves no next frame for the save, so one more runs for it,
// and only then; one that fails is dropped like any other frame.
TEST_F(MainLoopTest, ASaveAskedForWithTheQuitGetsOneMoreFrame)
{
    pushQuit();
    runMainLoopPass(game);
    finishPendingSave(game);
    EXPECT_EQ(game.frames, 0);

    game.pendingSave = true;
    finishPendingSave(game);
    EXPECT_EQ(game.frames, 1);

    game.throwInFrame = true;
    StdoutCapture out;
    EXPECT_NO_THROW(finishPendingSave(game));
    EXPECT_EQ(game.frames, 2);
}

// A renderer whose start fails a given number of times first, as on a busy X server.
class FlakyRenderer : public NullRenderer {
public:
    explicit FlakyRenderer(int failures) : failuresLeft(failures) {}
    bool init() override
    {
        ++calls;
        return failuresLeft-- <= 0;
    }
    int failuresLeft;
    int calls = 0;
};

TEST(GameRendererStart, FailedStartsAreTriedAgainAFewTimesThenGivenUp)
{
    struct Case {
        int failures;
        bool started;
        int calls;
    };
    for (const Case& c : {Case{0, true, 1}, Case{2, true, 3}, Case{Game::rendererAttempts, false, Game::rendererAttempts}}) {
        Game game;
        delete game.renderer;
        FlakyRenderer* flaky = new FlakyRenderer(c.failures);
        game.renderer = flaky;
        StdoutCapture out;
        EXPECT_EQ(game.startRenderer(), c.started) << c.failures << " failures";
        EXPECT_EQ(flaky->calls, c.calls) << c.failures << " failures";
        EXPECT_EQ(occurrences(out.text(), "Error Initialising renderer: "), std::min(c.failures, Game::rendererAttempts));
        game.deleteSubsystems();
    }
}

// Start-up's video mode with the real renderer on the test display.
struct VideoCase {
    const char* name;
    const char* firstrun;
    const char* width;
    const char* height;
    const char* fullscreen;
    bool refuseFullscreen;
    // 0 for the size the renderer opened its first window at (the desktop).
    int expectedWidth;
    int expectedHeight;
    int expectedFullscreen;
};

void PrintTo(const VideoCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartupVideoModeTest : public ::testing::TestWithParam<VideoCase> {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs a display (./test.sh starts Xvfb)";
        setenv("SDL_VIDEODRIVER", "x11", 0);
        clearCommands();
        clearGameVars();
        copyGameDir(dir.path());
        loadGameVars("data/gamevars.xml");
    }

    void TearDown() override
    {
        game.deleteSubsystems();
        clearCommands();
        clearGameVars();
        SDL_Quit();
    }

    // From now on the window turns down every full-screen request, as a display without that
    // mode would.
    void refuseFullscreen()
    {
        Renderer* real = dynamic_cast<Renderer*>(game.renderer);
        ASSERT_NE(real, nullptr);
        Renderer::ModeRequest original = real->requestMode;
        real->requestMode = [original](int w, int h, int bpp, std::uint32_t flags) -> SDL_Surface* {
            if (flags & SDL_FULLSCREEN)
                return nullptr;
            return original(w, h, bpp, flags);
        };
    }

    void expectMode(int width, int height, int fullscreen)
    {
        EXPECT_EQ(game.renderer->width(), width);
        EXPECT_EQ(game.renderer->height(), height);
        EXPECT_EQ(game.renderer->isFullscreen() ? 1 : 0, fullscreen);
        EXPECT_EQ(findGameVar("vidwidth")->value, std::to_string(width));
        EXPECT_EQ(findGameVar("vidheight")->value, std::to_string(height));
        EXPECT_EQ(findGameVar("vidfullscreen")->value, std::to_string(fullscreen));
    }

    TempDir dir;
    ScopedWorkingDir cwd{dir.path()};
    Game game;
};

TEST_P(StartupVideoModeTest, TheVariablesEndUpHoldingTheModeTheWindowHas)
{
    const VideoCase& c = GetParam();
    ASSERT_TRUE(game.startRenderer()) << SDL_GetError();
    const int desktopWidth = game.renderer->width();
    const int desktopHeight = game.renderer->height();
    setGameVar("firstrun", c.firstrun);
    setGameVar("vidwidth", c.width);
    setGameVar("vidheight", c.height);
    setGameVar("vidfullscreen", c.fullscreen);
    if (c.refuseFullscreen)
        refuseFullscreen();

    ASSERT_TRUE(game.setStartupVideoMode());
    expectMode(c.expectedWidth ? c.expectedWidth : desktopWidth, c.expectedHeight ? c.expectedHeight : desktopHeight,
               c.expectedFullscreen);
    EXPECT_EQ(findGameVar("firstrun")->value, "0");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupVideoModeTest,
    ::testing::Values(VideoCase{"StoredMode", "0", "800", "600", "0", false, 800, 600, 0},
                      // Declared by no file and set by no script: the variables are created empty.
                      VideoCase{"MissingVariables", "0", "", "", "", false, 0, 0, 0},
                      VideoCase{"NoSizeButFullScreen", "0", "0", "0", "1", false, 0, 0, 0},
                      VideoCase{"RefusedMode", "0", "1024", "768", "1", true, 640, 480, 0},
                      // A window too small to see, or to hold the menus, would come back at every start.
                      VideoCase{"TooSmallToSee", "0", "1", "1", "0", false, 640, 480, 0},
                      VideoCase{"TooLowToSee", "0", "800", "40", "0", false, 800, 480, 0},
                      // Its lower part, and the menus centred in it, would be out of sight.
                      VideoCase{"WiderThanTheDesktop", "0", "5000", "600", "0", false, 0, 600, 0},
                      VideoCase{"FirstRunAtTheDesktopSize", "1", "800", "600", "0", false, 0, 0, 1},
                      VideoCase{"FirstRunFullScreenRefused", "1", "800", "600", "0", true, 640, 480, 0}),
    [](const ::testing::TestParamInfo<VideoCase>& info) { return std::string(info.param.name); });

// The video menu and "vidrestart" go through changeVideoMode, which must not keep a mode either
// that the window did not take.
TEST_F(StartupVideoModeTest, ChangingTheModeStoresWhatTheWindowTook)
{
    game.console->init();
    game.registerCommands();
    ASSERT_TRUE(game.startRenderer()) << SDL_GetError();
    game.renderer->fontRenderer()->setRenderer(game.renderer);

    game.changeVideoMode(800, 600, false, 32);
    expectMode(800, 600, 0);

    auto vidrestart = [](const char* width, const char* height, const char* fullscreen) {
        setGameVar("vidwidth", width);
        setGameVar("vidheight", height);
        setGameVar("vidfullscreen", fullscreen);
        commandBuffer = "vidrestart";
        executeCommandBuffer();
    };
    refuseFullscreen();
    vidrestart("1024", "768", "1");
    expectMode(640, 480, 0);
    EXPECT_EQ(game.console->screenWidth, 640);
    EXPECT_EQ(game.console->lines.back()->text,
              "The display refused 1024 x 768 full screen; falling back to 640 x 480 windowed");

    // No size at all keeps the window as it is.
    game.changeVideoMode(0, 0, false, 32);
    expectMode(640, 480, 0);

    vidrestart("2", "900", "0");
    expectMode(640, 900, 0);
    EXPECT_EQ(game.console->lines.back()->text, "Video mode 2 x 900 is too small to play in; using 640 x 900");
    // Room for the menus: at 320 x 240 the main menu's first button was out of sight.
    vidrestart("320", "240", "0");
    expectMode(640, 480, 0);
    EXPECT_EQ(game.console->lines.back()->text, "Video mode 320 x 240 is too small to play in; using 640 x 480");
}

// The start-up scripts, with a command that throws part-way through the last one.
class StartupScriptErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearCommands();
        clearGameVars();
        commandBuffer.clear();
        registerScriptCommands();
        registerCommand("needs three arguments", "boom", [] { getCommandArg(2); });
        registerCommand("records its argument", "mark", [this] { marks.push_back(getCommandArg(0)); });
    }

    void TearDown() override
    {
        game.deleteSubsystems();
        clearCommands();
        clearGameVars();
        commandBuffer.clear();
    }

    TempDir dir;
    ScopedWorkingDir cwd{dir.path()};
    Game game;
    Lines marks;
};

TEST_F(StartupScriptErrorTest, AFailingLineEndsItsScriptButNotTheStartUp)
{
    writeFile(dir.file("data/config.txt"), "mark config\nboom\nmark config-after\n");
    writeFile(dir.file("data/userconfig.txt"), "mark user\n");
    writeFile(dir.file("data/autoexec.txt"), "mark autoexec\n");
    StdoutCapture out;
    ASSERT_NO_THROW(game.runStartupScripts());
    EXPECT_EQ(marks, (Lines{"config", "user", "autoexec"}));
    EXPECT_NE(out.text().find("exec config.txt stopped: "), std::string::npos) << out.text();
    EXPECT_EQ(commandBuffer, "");

    // The depth count of nested scripts came back down, so a script may still exec another.
    marks.clear();
    writeFile(dir.file("data/inner.txt"), "mark inner\n");
    commandBuffer = "exec inner.txt";
    executeCommandBuffer();
    EXPECT_EQ(marks, (Lines{"inner"}));
}

} // namespace

// The exit line's rate: a run that quits within its first tick has no elapsed time to divide by.
TEST(GameExitRate, IsANumberForEveryRunLength)
{
    struct Case {
        int frames;
        unsigned milliseconds;
        float expected;
    };
    const Case cases[] = {
        {0, 0, 0.0f},      // quit before the first tick and the first frame
        {3, 0, 3000.0f},   // frames within the first tick: counted over one millisecond
        {0, 500, 0.0f},
        {120, 2000, 60.0f},
        {-1, 10, 0.0f},    // a counter that wrapped reads as none
    };
    for (const Case& c : cases) {
        const float rate = Game::averageFps(c.frames, c.milliseconds);
        EXPECT_TRUE(std::isfinite(rate)) << c.frames << " frames in " << c.milliseconds << " ms";
        EXPECT_FLOAT_EQ(c.expected, rate) << c.frames << " frames in " << c.milliseconds << " ms";
    }
}
