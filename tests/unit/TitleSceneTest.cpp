/*
 * Runs the title scene on a fake clock and checks its length, its response to input and its
 * pixels. The fixture installs tick() as the tick source, so reading the time both advances the
 * clock and queues the input that has come due. A test therefore schedules its events with at()
 * first and then calls play(), which returns once the scene ends. The timer, frame counter and
 * quitting flag belong to the global game instance, so SetUp resets the timer and flag and notes
 * the frame count to measure from.
 */
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "core/app/Game.h"
#include "core/util/BasicTimer.h"
#include "frontend/gui/GUIEnvironment.h"
#include "frontend/menus/GameLogoScene.h"
#include "presentation/render/ImageFontRenderer.h"
#include "presentation/render/Renderer.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

namespace {

SDL_Event keyEvent(Uint8 type)
{
    // SDL_Event is a union whose members all begin with the type, so e.type and e.key.type name
    // the same storage; the braces zero the rest.
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.keysym.sym = SDLK_SPACE;
    return e;
}

SDL_Event mouseButtonEvent(Uint8 type)
{
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    return e;
}

SDL_Event motionEvent()
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = 10;
    e.motion.y = 10;
    return e;
}

SDL_Event quitEvent()
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

// The title scene in a real 640 x 480 window with the shipped fonts. Time is a fake clock
// that moves 5 ms at every reading; events are pushed into SDL's queue when the clock passes
// the times a test asks for, so play() meets them between its frames.
class TitleSceneTest : public ::testing::Test {
protected:
    TitleSceneTest() : cwd(dir.path()) {}

    void SetUp() override
    {
        copyGameDir(dir.path());
        window.reset(new RenderWindow(640, 480));
        ASSERT_TRUE(window->ok()) << "no window on DISPLAY (run under Xvfb): " << window->error();
        fonts = new ImageFontRenderer();
        window->renderer().setFontRenderer(fonts);
        fonts->setRenderer(&window->renderer());
        ASSERT_TRUE(fonts->init());
        setGUIRenderer(&window->renderer());

        // Drained so that events already queued, for instance by opening the window, can't end a
        // scene early.
        SDL_Event pending;
        while (SDL_PollEvent(&pending)) {
        }
        setTickSource([this] { return tick(); });
        BasicTimer* t = gameInstance.getTimer();
        // All three times start at the fake clock's value; otherwise the first step would measure
        // a jump from whatever time the timer held before.
        t->start = t->last = t->now = clock;
        gameInstance.setQuitting(false);
        framesBefore = gameInstance.frameCount;
    }
    // GoogleTest calls this even when an assertion in SetUp failed. The tick source goes first
    // because its lambda captures this fixture, and the GUI lets go of the renderer before the
    // window that supplies it is destroyed.
    void TearDown() override
    {
        setTickSource(nullptr);
        gameInstance.setQuitting(false);
        setGUIRenderer(nullptr);
        window.reset();
    }

    // An event goes out once, at the first reading at or past its time: one set for 0.5 s is
    // pushed when the clock reaches 100500.
    float tick()
    {
        clock += 5;
        for (auto& due : schedule)
            if (!due.sent && clock - startClock >= due.atMs) {
                SDL_Event e = due.event;
                SDL_PushEvent(&e);
                due.sent = true;
            }
        return clock;
    }

    void at(float seconds, const SDL_Event& e) { schedule.push_back({seconds * 1000, e, false}); }

    struct Due {
        float atMs;
        SDL_Event event;
        bool sent;
    };

    // Declared before cwd, which is built from its path; destruction runs in reverse, so cwd goes
    // first.
    TempDir dir;
    ScopedWorkingDir cwd;
    std::unique_ptr<RenderWindow> window;
    ImageFontRenderer* fonts = nullptr;
    float clock = 100000;
    float startClock = 100000;
    std::vector<Due> schedule;
    int framesBefore = 0;
};

// The brightest pixel of a window region, by its red channel.
Rgba brightest(RenderWindow& w, int x, int y, int width, int height)
{
    // Pixels compare by the sum of their three channels. An all-black region returns this zero
    // start value, which is what the black checks rely on.
    Rgba best{0, 0, 0, 0};
    for (Rgba px : w.readPixels(x, y, width, height))
        if (px.r + px.g + px.b > best.r + best.g + best.b)
            best = px;
    return best;
}

} // namespace

TEST_F(TitleSceneTest, WithoutInputItFadesInAndOutInAboutSixAndAHalfSeconds)
{
    for (float s = 0.5f; s < 6; s += 0.5f)
        at(s, motionEvent()); // motion never ends it
    GameLogoScene scene;
    scene.play();
    EXPECT_FALSE(scene.running);
    // Up to 255 and back down at 80 a second: 510 / 80 = 6.375 s.
    EXPECT_NEAR(2 * 255.0 / 80.0, scene.elapsed, 0.05);
    EXPECT_FALSE(scene.fadingOut) << "it ends on the step that finds the fade below 0";
    EXPECT_FALSE(gameInstance.isQuitting());
    // Frames of a few fake milliseconds each, every one counted as a Game frame.
    int frames = gameInstance.frameCount - framesBefore;
    // Over 6375 ms these bounds allow frames of about 9 to 21 ms, that is, a few clock readings
    // each.
    EXPECT_GT(frames, 300);
    EXPECT_LT(frames, 700);
    // The scene's time is the Game timer's.
    EXPECT_NEAR(scene.elapsed * 1000, gameInstance.getTimer()->now - startClock, 1);
}

TEST_F(TitleSceneTest, EachStepAdvancesTheGameTimerAndCountsOneFrame)
{
    GameLogoScene scene;
    BasicTimer* t = gameInstance.getTimer();
    for (int i = 1; i <= 3; ++i) {
        float before = t->now;
        scene.step();
        EXPECT_EQ(framesBefore + i, gameInstance.frameCount);
        EXPECT_FLOAT_EQ(before, t->last);
        EXPECT_GT(t->now, t->last);
        EXPECT_NEAR((t->now - startClock) / 1000, scene.elapsed, 1e-4);
    }
    EXPECT_GT(scene.alpha, 0.0f);
    EXPECT_FALSE(scene.fadingOut);
}

TEST_F(TitleSceneTest, AKeyPressedEarlyIsIgnoredAndItsReleaseLaterSkips)
{
    at(0.2f, keyEvent(SDL_KEYDOWN));
    at(0.5f, keyEvent(SDL_KEYUP));
    GameLogoScene scene;
    scene.play();
    // The slack covers the clock's 5 ms grain and the frame in which the event is met.
    EXPECT_NEAR(0.5, scene.elapsed, 0.03);
    EXPECT_FALSE(gameInstance.isQuitting());
}

TEST_F(TitleSceneTest, AMouseButtonAfterTheFirstThreeTenthsSkips)
{
    at(0.1f, mouseButtonEvent(SDL_MOUSEBUTTONDOWN));
    at(0.15f, mouseButtonEvent(SDL_MOUSEBUTTONUP));
    at(0.9f, mouseButtonEvent(SDL_MOUSEBUTTONDOWN));
    GameLogoScene scene;
    scene.play();
    EXPECT_NEAR(0.9, scene.elapsed, 0.03);
}

TEST_F(TitleSceneTest, AQuitEventEndsItAndSetsTheQuittingFlag)
{
    at(0.05f, quitEvent()); // even before 0.3 s
    GameLogoScene scene;
    scene.play();
    EXPECT_LT(scene.elapsed, 0.08f);
    EXPECT_TRUE(gameInstance.isQuitting());
}

TEST_F(TitleSceneTest, AnUnskippableSceneIgnoresInput)
{
    at(0.5f, keyEvent(SDL_KEYDOWN));
    at(0.6f, quitEvent());
    GameLogoScene scene;
    // This turns off the quit event too: the flag stays false and the fade runs its full length.
    scene.skippable = false;
    scene.play();
    EXPECT_GT(scene.elapsed, 6.0f);
    EXPECT_FALSE(gameInstance.isQuitting());
}

TEST_F(TitleSceneTest, MidFadeBothLinesShowAtHalfStrengthAndNothingBeforeTheFirstStep)
{
    GameLogoScene scene;
    window->begin2DPicture();
    // With alpha already at half, only the zero elapsed time can keep the first draw black.
    scene.alpha = 128;
    scene.draw(); // elapsed still 0
    EXPECT_TRUE(colourNear(brightest(*window, 0, 0, 640, 480), 0, 0, 0)) << "drawn before the first step";

    // Matches the alpha set above: 1.6 s at 80 a second is 128.
    scene.elapsed = 1.6f;
    scene.draw();
    // "Cordwisp Software Presents" from (120, 260) in the title yellow, "Brontavurex" from
    // (220, 220) in white, both half faded over black.
    Rgba maker = brightest(*window, 120, 258, 400, 30);
    Rgba title = brightest(*window, 220, 218, 160, 30);
    EXPECT_TRUE(colourNear(maker, 128, 103, 11, 6)) << describe(maker);
    EXPECT_TRUE(colourNear(title, 128, 128, 128, 6)) << describe(title);
    // Rows count upwards from the window's bottom, so this is the area over both lines of text.
    EXPECT_TRUE(colourNear(brightest(*window, 0, 300, 640, 180), 0, 0, 0)) << "nothing above the lines";
    EXPECT_TRUE(colourNear(brightest(*window, 0, 0, 640, 200), 0, 0, 0)) << "nothing below the lines";

    std::string shot = dir.file("titlescene.png");
    ASSERT_TRUE(window->saveScreenshot(shot));
    EXPECT_TRUE(fileExists(shot));
    if (const char* keep = std::getenv("BX_KEEP_SCREENSHOTS"))
        window->saveScreenshot(std::string(keep) + "/titlescene.png");
}
