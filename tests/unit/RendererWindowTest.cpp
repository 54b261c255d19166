// The window, video modes, frame cycle, 2-D mode, frame-rate counter and unprojection of
// the real Renderer in a real window (Xvfb + Mesa).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL/SDL.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/util/BasicTimer.h"
#include "core/util/Dimension.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/ImageFontRenderer.h"
#include "presentation/render/Renderer.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

namespace {

// The tests drive a Renderer through a RenderWindow, then compare its own answers with SDL's video
// state, OpenGL state queries, captured log text and pixels read back. Doubles replace its
// surroundings: the requestMode and listModes hooks, a font renderer that writes down its calls,
// and a tick source set by hand. A hook that has to act during start-up is put on a Renderer built
// first and handed to RenderWindow; other hooks are swapped in once the window is open. The OpenGL
// queries need a current context, so win.ok() is asserted before them.
struct ModeRequestLog {
    int width, height;
    std::uint32_t flags;
};

// Records what the renderer asks of the font renderer, so drawn text can be checked exactly.
class RecordingFonts : public FontRenderer {
public:
    // Only the latest choice is kept. drawShadowText puts it in front of its own entry, so each
    // entry shows the font in force at that call.
    void selectFont(const std::string& name, int size) override { selected = name + " " + std::to_string(size); }
    void drawShadowText(float x, float y, const std::string& text) override
    {
        std::ostringstream line;
        // A stream prints whole floats without decimals, so selectFont("vera", 14) and then text
        // "0 FPS" at 192, 35 gives "vera 14 @192,35 0 FPS".
        line << selected << " @" << x << "," << y << " " << text;
        calls.push_back(line.str());
    }
    std::string selected;
    std::vector<std::string> calls;
};

// Frame timing from the test instead of SDL's clock.
class FakeClock {
public:
    // The callback captures this, not the value of now, so a later assignment to now is seen at
    // the next tick read.
    FakeClock()
    {
        setTickSource([this] { return now; });
    }
    // Unhooks the callback, which would otherwise go on reading a destroyed object.
    ~FakeClock() { setTickSource(nullptr); }
    // Milliseconds. The frame-rate test counts its one-second windows from this starting value.
    float now = 1000;
};

// For queries that yield a single integer only. GL_VIEWPORT writes four and would run past value,
// so the tests read it into an array of their own.
GLint glInt(GLenum what)
{
    // glGetIntegerv writes nothing when it raises an error; the caller then gets 0 instead of an
    // indeterminate value.
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

} // namespace

TEST(RendererWindow, OpensInTheRequestedModeWithTheBaseStateAndInputSettings)
{
    // Capturing starts before the window opens because the text checked below is printed during
    // start-up.
    StdoutCapture out;
    RenderWindow win(400, 300);
    ASSERT_TRUE(win.ok()) << win.error();
    std::string log = out.text();

    Renderer& r = win.renderer();
    EXPECT_EQ(400, r.width());
    EXPECT_EQ(300, r.height());
    EXPECT_EQ(400, r.screenWidth());
    EXPECT_EQ(300, r.screenHeight());
    EXPECT_FALSE(r.isFullscreen());
    SDL_Surface* screen = SDL_GetVideoSurface();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(400, screen->w);
    EXPECT_EQ(300, screen->h);
    EXPECT_TRUE(screen->flags & SDL_OPENGL);
    EXPECT_FALSE(screen->flags & SDL_FULLSCREEN);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(0, viewport[0]);
    EXPECT_EQ(0, viewport[1]);
    EXPECT_EQ(400, viewport[2]);
    EXPECT_EQ(300, viewport[3]);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GL_LEQUAL, glInt(GL_DEPTH_FUNC));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_EQ(GL_SMOOTH, glInt(GL_SHADE_MODEL));
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(0.0f, clear[0] + clear[1] + clear[2]);
    EXPECT_EQ(1.0f, clear[3]);
    EXPECT_EQ(1, glInt(GL_DOUBLEBUFFER));

    char* caption = nullptr;
    SDL_WM_GetCaption(&caption, nullptr);
    EXPECT_STREQ("Brontavurex", caption);
    int delay = 0, interval = 0;
    SDL_GetKeyRepeat(&delay, &interval);
    EXPECT_EQ(500, delay);
    EXPECT_EQ(30, interval);
    // The argument -1 only asks for the current Unicode setting. SDL_QUERY and SDL_GRAB_QUERY
    // below do the same for the cursor and the input grab, so none of these checks alters what it
    // checks.
    EXPECT_EQ(1, SDL_EnableUNICODE(-1));
    EXPECT_EQ(0, SDL_ShowCursor(SDL_QUERY));
    EXPECT_EQ(SDL_GRAB_OFF, SDL_WM_GrabInput(SDL_GRAB_QUERY));

    // The window first opens at the desktop size, then the test's mode is set.
    std::smatch desk;
    // The desktop size depends on the display the test runs on, so it is taken from the log and
    // used to build the first expected mode line.
    ASSERT_TRUE(std::regex_search(log, desk, std::regex("Current Desktop Res: (\\d+) x (\\d+)\n"))) << log;
    EXPECT_NE(std::string::npos, log.find("Initialised SDL\nInitialised Video\n"));
    std::string firstMode = "REND New Res: " + desk[1].str() + " , " + desk[2].str() + "\n";
    size_t first = log.find(firstMode);
    size_t second = log.find("REND New Res: 400 , 300\n");
    // Both positions are asserted before they are compared: npos is the largest size_t, so a
    // missing second line would otherwise pass the order check.
    ASSERT_NE(std::string::npos, first) << log;
    ASSERT_NE(std::string::npos, second) << log;
    EXPECT_LT(first, second);
}

// The window opens normally at 320 by 240, then a hook turns down every size but 640 by 480.
// Asking for 1024 by 768 full screen must therefore take two requests and still return true.
TEST(RendererWindow, ARefusedModeFallsBackTo640By480Windowed)
{
    RenderWindow win(320, 240);
    ASSERT_TRUE(win.ok()) << win.error();
    Renderer& r = win.renderer();
    std::vector<ModeRequestLog> requests;
    // Keeps the working function so that the replacement can pass the fallback request on and get
    // a real surface.
    Renderer::ModeRequest real = r.requestMode;
    r.requestMode = [&](int w, int h, int bpp, std::uint32_t flags) -> SDL_Surface* {
        requests.push_back({w, h, flags});
        return (w == 640 && h == 480) ? real(w, h, bpp, flags) : nullptr;
    };

    StdoutCapture out;
    EXPECT_TRUE(r.setVideoMode(1024, 768, true));
    std::string log = out.text();

    EXPECT_EQ(640, r.width());
    EXPECT_EQ(480, r.height());
    EXPECT_FALSE(r.isFullscreen());
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(1024, requests[0].width);
    EXPECT_EQ(768u, static_cast<unsigned>(requests[0].height));
    // The flags are compared whole, so an added or lost flag fails too. The second request differs
    // from the first only by lacking SDL_FULLSCREEN.
    EXPECT_EQ(static_cast<std::uint32_t>(SDL_OPENGL | SDL_ANYFORMAT | SDL_FULLSCREEN), requests[0].flags);
    EXPECT_EQ(static_cast<std::uint32_t>(SDL_OPENGL | SDL_ANYFORMAT), requests[1].flags);
    EXPECT_NE(std::string::npos,
              log.find("Error: Video Mode change failed\nFalling back to 640x480 : windowed\n"
                       "REND New Res: 640 , 480\n"))
        << log;
    // SDL and the viewport are asked as well, since the renderer's stored size alone would not
    // prove that the window followed the fallback.
    EXPECT_EQ(640, SDL_GetVideoSurface()->w);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(640, viewport[2]);
    EXPECT_EQ(480, viewport[3]);
}

TEST(RendererWindow, WhenEvenTheFallbackIsRefusedTheModeChangeFails)
{
    RenderWindow win(320, 240);
    ASSERT_TRUE(win.ok()) << win.error();
    Renderer& r = win.renderer();
    Renderer::ModeRequest real = r.requestMode;
    // Set after the window has opened, so the 320 by 240 start succeeds and only the later change
    // runs into the refusal.
    r.requestMode = [](int, int, int, std::uint32_t) -> SDL_Surface* { return nullptr; };
    StdoutCapture out;
    EXPECT_FALSE(r.setVideoMode(800, 600, false));
    EXPECT_NE(std::string::npos, out.text().find("could not open even a 640x480 window"));
    // The renderer keeps its last good size.
    EXPECT_EQ(320, r.width());
    EXPECT_EQ(240, r.height());
}

TEST(RendererWindow, StartUpFailsWithoutAnyWindow)
{
    // Built by hand so that the refusing hook is already in place when RenderWindow starts the
    // renderer.
    Renderer* r = new Renderer();
    int requests = 0;
    r->requestMode = [&](int, int, int, std::uint32_t) -> SDL_Surface* {
        ++requests;
        return nullptr;
    };
    StdoutCapture out;
    RenderWindow win(320, 240, r);
    EXPECT_FALSE(win.ok());
    // One refused request and its refused 640 by 480 fallback. A third would mean that start-up
    // went on to ask for the test's own mode after failing.
    EXPECT_EQ(2, requests);
    std::string log = out.text();
    EXPECT_NE(std::string::npos, log.find("Falling back to 640x480 : windowed")) << log;
    EXPECT_NE(std::string::npos, log.find("could not open even a 640x480 window")) << log;
    // No size may be announced when no surface was ever obtained.
    EXPECT_EQ(std::string::npos, log.find("REND New Res"));
}

// The hook supplies SDL's list largest first. The log must keep that order, while videoModes()
// must hold the reverse, so 1280 x 1024 is printed first but stored last.
TEST(RendererWindow, VideoModeListIsAscendingOrEmptyForAnySize)
{
    struct Case {
        const char* name;
        std::vector<SDL_Rect> modes; // largest first, as SDL lists them
        bool any;
        std::string expectedLog;
        std::vector<std::pair<int, int>> expected;
    };
    std::vector<Case> cases = {
        {"any size", {}, true, "All resolutions available.\n\n\n", {}},
        {"three modes",
         {{0, 0, 1280, 1024}, {0, 0, 1024, 768}, {0, 0, 800, 600}},
         false,
         "Available Modes\n\n 1280 x 1024, 1024 x 768, 800 x 600,\n\n",
         {{800, 600}, {1024, 768}, {1280, 1024}}},
        {"one mode", {{0, 0, 640, 480}}, false, "Available Modes\n\n 640 x 480,\n\n", {{640, 480}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SDL's format is an array of pointers. These point into c.modes, which therefore must not
        // grow while the list is in use.
        std::vector<SDL_Rect*> list;
        for (SDL_Rect& m : c.modes)
            list.push_back(&m);
        // SDL ends its mode list with a null pointer; without it a reader would run off the end of
        // the array.
        list.push_back(nullptr);
        Renderer* r = new Renderer();
        std::uint32_t askedFlags = 0;
        r->listModes = [&](SDL_PixelFormat*, std::uint32_t flags) -> SDL_Rect** {
            askedFlags = flags;
            // SDL returns the pointer value -1 when any size is allowed. It is a marker and not an
            // address, so it must never be dereferenced; videoModes() stays empty in that case.
            return c.any ? reinterpret_cast<SDL_Rect**>(-1) : list.data();
        };
        StdoutCapture out;
        RenderWindow win(320, 240, r);
        ASSERT_TRUE(win.ok()) << win.error();
        EXPECT_NE(std::string::npos, out.text().find(c.expectedLog)) << out.text();
        EXPECT_EQ(static_cast<std::uint32_t>(SDL_FULLSCREEN | SDL_HWSURFACE), askedFlags);
        std::vector<std::pair<int, int>> got;
        for (Dimension* d : win.renderer().videoModes()) {
            got.push_back({static_cast<int>(d->width), static_cast<int>(d->height)});
            EXPECT_EQ(0.0f, d->depth);
        }
        EXPECT_EQ(c.expected, got);
    }
}

TEST(RendererWindow, TheDisplaysOwnModeListStartsTheProgram)
{
    RenderWindow win(320, 240);
    ASSERT_TRUE(win.ok()) << win.error();
    const std::vector<Dimension*>& modes = win.renderer().videoModes();
    // Starting at 1 gives each mode a predecessor and lets an empty or one-entry list pass. Modes
    // are ordered by area, and equal areas are accepted.
    for (size_t i = 1; i < modes.size(); ++i)
        EXPECT_LE(modes[i - 1]->width * modes[i - 1]->height, modes[i]->width * modes[i]->height);
}

TEST(RendererWindowDeathTest, NoFullScreenModesAtAllEndTheProcess)
{
    // The threadsafe style runs the test binary afresh for the child process, so the child does
    // not inherit SDL or display state from tests that ran before it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A null list is SDL's answer for no mode at all, unlike -1 for any size. The child has to
    // exit with status 255; the empty pattern puts no demand on its error output.
    EXPECT_EXIT(
        {
            Renderer* r = new Renderer();
            r->listModes = [](SDL_PixelFormat*, std::uint32_t) -> SDL_Rect** { return nullptr; };
            RenderWindow win(320, 240, r);
        },
        ::testing::ExitedWithCode(255), "");
}

// setFullscreenFlag changes only what isFullscreen() reports; the SDL surface keeps its flags and
// size.
TEST(RendererWindow, TheFullscreenFlagAloneDoesNotChangeTheMode)
{
    RenderWindow win(320, 240);
    ASSERT_TRUE(win.ok()) << win.error();
    win.renderer().setFullscreenFlag(true);
    EXPECT_TRUE(win.renderer().isFullscreen());
    EXPECT_FALSE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
    EXPECT_EQ(320, SDL_GetVideoSurface()->w);
}

TEST(RendererWindow, ModeChangeDropsEveryTextureAndRemakesTheBlurTexture)
{
    TempDir dir;
    // The texture name is a relative path, so the working directory must be the temporary one for
    // it to be found.
    ScopedWorkingDir cwd(dir.path());
    ASSERT_TRUE(writeTestImage(dir.file("data/images/a.png"), 4, 4, [](int, int) { return Rgba{9, 9, 9, 255}; }));
    RenderWindow win(320, 240);
    ASSERT_TRUE(win.ok()) << win.error();
    Renderer& r = win.renderer();
    r.bindTexture("data/images/a.png", false);
    // Proves the texture was registered at first; otherwise the -1 after the mode change would
    // show nothing.
    ASSERT_NE(-1, r.textureId("data/images/a.png"));

    ASSERT_TRUE(r.setVideoMode(330, 250, false));
    EXPECT_EQ(-1, r.textureId("data/images/a.png"));
    EXPECT_TRUE(glIsTexture(r.blurTextureName()));
    GLint blurWidth = 0;
    // The level query below reads whichever texture is bound, so the blur texture has to be bound
    // first.
    glBindTexture(GL_TEXTURE_2D, r.blurTextureName());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &blurWidth);
    EXPECT_EQ(256, blurWidth);
    std::ostringstream dump;
    r.dumpTextures(dump);
    // The whole dump is the one blur line, so no other texture is still listed after the change.
    EXPECT_EQ("Blur Texture ID: " + std::to_string(r.blurTextureName()) + "\n", dump.str());
}

TEST(RendererWindow, Begin2DAndEnd2DNestSafely)
{
    RenderWindow win(320, 240);
    ASSERT_TRUE(win.ok()) << win.error();
    Renderer& r = win.renderer();
    // The depths are noted at the start so that later checks count only what begin2D and end2D
    // push and pop.
    GLint projectionDepth = glInt(GL_PROJECTION_STACK_DEPTH);
    GLint modelviewDepth = glInt(GL_MODELVIEW_STACK_DEPTH);

    r.end2D(); // not in 2-D: nothing to pop
    // OpenGL holds an error until it is asked for. Popping a stack of depth one would leave
    // GL_STACK_UNDERFLOW here.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    r.begin2D();
    r.begin2D();
    EXPECT_TRUE(r.inMode2D());
    // Two begin2D calls push just one matrix on each stack. The first end2D then leaves 2-D mode
    // and the second has nothing to undo, so calls are not counted in pairs.
    EXPECT_EQ(projectionDepth + 1, glInt(GL_PROJECTION_STACK_DEPTH));
    EXPECT_EQ(modelviewDepth + 1, glInt(GL_MODELVIEW_STACK_DEPTH));
    EXPECT_EQ(GL_MODELVIEW, glInt(GL_MATRIX_MODE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    r.end2D();
    r.end2D();
    EXPECT_FALSE(r.inMode2D());
    EXPECT_EQ(projectionDepth, glInt(GL_PROJECTION_STACK_DEPTH));
    EXPECT_EQ(modelviewDepth, glInt(GL_MODELVIEW_STACK_DEPTH));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST(RendererWindow, TwoDimensionalModeHasItsOriginAtTheBottomLeft)
{
    RenderWindow win(320, 240);
    ASSERT_TRUE(win.ok()) << win.error();
    Renderer& r = win.renderer();
    win.begin2DPicture();
    // With texturing and blending off, the pixels take exactly the colour set, with no influence
    // from a bound texture or the background.
    r.enableTexturing(false);
    r.enableBlend(false);
    r.colour3ub(255, 0, 0);
    r.drawTexturedQuad(0, 10, 0, 10, 10); // top-left corner (0, 10)
    r.colour3ub(0, 0, 255);
    // The top-left corner (310, 240) with size 10 covers x 310 to 320 and y 230 to 240, the far
    // corner of the window.
    r.drawTexturedQuad(310, 240, 0, 10, 10);

    EXPECT_TRUE(colourNear(win.pixel(0, 0), 255, 0, 0)) << describe(win.pixel(0, 0));
    // The red quad ends at 10, so pixel 9 is the last one inside and pixel 10 the first outside.
    // The blue quad is probed in the same way at 310 and 309.
    EXPECT_TRUE(colourNear(win.pixel(9, 9), 255, 0, 0)) << describe(win.pixel(9, 9));
    EXPECT_TRUE(colourNear(win.pixel(10, 5), 0, 0, 0)) << describe(win.pixel(10, 5));
    EXPECT_TRUE(colourNear(win.pixel(5, 10), 0, 0, 0)) << describe(win.pixel(5, 10));
    EXPECT_TRUE(colourNear(win.pixel(319, 239), 0, 0, 255)) << describe(win.pixel(319, 239));
    EXPECT_TRUE(colourNear(win.pixel(310, 230), 0, 0, 255)) << describe(win.pixel(310, 230));
    EXPECT_TRUE(colourNear(win.pixel(309, 235), 0, 0, 0)) << describe(win.pixel(309, 235));
}

TEST(RendererWindow, WorldFrameShowsTheCameraSurroundingsAtScale)
{
    // A camera at z = -256 with the 90-degree view sees 256 units above and below it and
    // 256 x aspect to either side on the plane z = 0.
    RenderWindow win(320, 240);
    ASSERT_TRUE(win.ok()) << win.error();
    Renderer& r = win.renderer();
    // A grey fill makes the clearing in beginFrame visible. Black is restored as the clear colour
    // before that call, since glClear uses whatever colour is set.
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    r.beginFrame();
    EXPECT_TRUE(colourNear(win.pixel(5, 5), 0, 0, 0)) << "beginFrame clears the picture";
    r.setCamera(64, 0, -256);
    r.enableTexturing(false);
    r.enableBlend(false);
    r.colour3ub(0, 255, 0);
    // World x 64..192, y 0..128: right of the camera by 0..128, above it by 0..128.
    r.drawTexturedQuad(64, 128, 0, 128, 128);

    // 128 / (256 * 4/3) of the half width 160 is 60 pixels; 128 / 256 of 120 is 60.
    EXPECT_TRUE(colourNear(win.pixel(162, 122), 0, 255, 0)) << describe(win.pixel(162, 122));
    // The square covers about x 160 to 220 and y 120 to 180. The probes keep two or three pixels
    // away from its edges, inside and outside, so rounding at an edge does not matter.
    EXPECT_TRUE(colourNear(win.pixel(217, 177), 0, 255, 0)) << describe(win.pixel(217, 177));
    EXPECT_TRUE(colourNear(win.pixel(222, 150), 0, 0, 0)) << describe(win.pixel(222, 150));
    EXPECT_TRUE(colourNear(win.pixel(190, 182), 0, 0, 0)) << describe(win.pixel(190, 182));
    EXPECT_TRUE(colourNear(win.pixel(157, 150), 0, 0, 0)) << describe(win.pixel(157, 150));
    EXPECT_TRUE(colourNear(win.pixel(190, 117), 0, 0, 0)) << describe(win.pixel(190, 117));

    Vector* camera = r.cameraPosition();
    EXPECT_EQ(64.0f, camera->x);
    EXPECT_EQ(-256.0f, camera->z);
}

TEST(RendererWindow, UnprojectionIn2DGivesWindowPixelsFromTheTopLeft)
{
    RenderWindow win(320, 240);
    ASSERT_TRUE(win.ok()) << win.error();
    Renderer& r = win.renderer();
    r.begin2D();
    struct Case {
        double x, y;
        float ex, ey, ez;
    };
    // Window height minus y gives the result: y 40 becomes 240 - 40 = 200. Points outside the
    // viewport are not clamped but yield the fixed vector (0, 0, -512).
    std::vector<Case> cases = {
        {30, 40, 30, 200, 0},      // y counted from the top
        {0, 0, 0, 240, 0},         // the viewport's corner is inside
        {320, 240, 320, 0, 0},     // so is the far corner
        {-1, 10, 0, 0, -512},      // left of the viewport
        {321, 10, 0, 0, -512},     // right of it
        {10, -0.5, 0, 0, -512},    // above it
        {10, 240.5, 0, 0, -512},   // below it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        // An expected z of -512 also selects the call: outside points go through unproject with a
        // depth, inside points through unprojectMid.
        Vector v = c.ez == -512 ? r.unproject(c.x, c.y, 0.5) : r.unprojectMid(c.x, c.y);
        EXPECT_NEAR(c.ex, v.x, 1e-3);
        EXPECT_NEAR(c.ey, v.y, 1e-3);
        EXPECT_NEAR(c.ez, v.z, 1e-3);
    }
    // The arguments have no effect on the result.
    Vector zero = r.zeroVector(5, 6, 7);
    EXPECT_TRUE(zero.isZero());
    r.end2D();
}

TEST(RendererWindow, UnprojectionInTheWorldInvertsTheWorldProjection)
{
    RenderWindow win(320, 240);
    ASSERT_TRUE(win.ok()) << win.error();
    Renderer& r = win.renderer();
    r.beginFrame();
    r.setCamera(30, 20, -256);
    GLint depth = glInt(GL_MODELVIEW_STACK_DEPTH);

    // The screen centre looks straight at the camera's x and y.
    Vector centre = r.unprojectMid(160, 120);
    EXPECT_NEAR(30.0f, centre.x, 0.01);
    EXPECT_NEAR(20.0f, centre.y, 0.01);
    EXPECT_EQ(0.0f, centre.z);

    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx, wy, wz;
    // gluProject supplies a window position and depth for a known world point, independently of
    // the renderer, so unproject can be checked as its inverse.
    ASSERT_EQ(GL_TRUE, gluProject(130, -50, 0, modelview, projection, viewport, &wx, &wy, &wz));
    // gluProject counts y from the bottom and unproject from the top, hence 240 - wy.
    Vector back = r.unproject(wx, 240 - wy, wz);
    EXPECT_NEAR(130.0f, back.x, 0.05);
    EXPECT_NEAR(-50.0f, back.y, 0.05);
    EXPECT_NEAR(0.0f, back.z, 0.05);
    // Unprojecting must leave the modelview stack as deep as it found it, or repeated calls would
    // fill it.
    EXPECT_EQ(depth, glInt(GL_MODELVIEW_STACK_DEPTH));
}

TEST(RendererWindow, FrameRateIsTheFrameCountOfTheLastFullSecond)
{
    // Declared before the window so that start-up already reads 1000, and so that the clock is
    // destroyed after the window.
    FakeClock clock;
    RenderWindow win(320, 240);
    ASSERT_TRUE(win.ok()) << win.error();
    Renderer& r = win.renderer();
    RecordingFonts* fonts = new RecordingFonts();
    r.setFontRenderer(fonts);
    ScopedGameVar show("showfps", "1");

    r.beginFrame();
    r.drawFps();
    ASSERT_EQ(1u, fonts->calls.size());
    EXPECT_EQ("vera 14 @192,35 0 FPS", fonts->calls[0]) << "nothing counted in the first second";

    // 90 frames in a window that closes only at 1500 ms.
    for (int i = 0; i < 90; ++i) {
        // The times run from 1000 to 1445, so the one-second window cannot close inside this loop.
        clock.now = 1000 + i * 5;
        r.beginFrame();
        r.endFrame();
    }
    EXPECT_EQ(0, r.framesPerSecond());
    // beginFrame has run 91 times but endFrame only 90, so it is endFrame that counts a frame.
    EXPECT_EQ(90, r.framesSinceRestart());
    clock.now = 2500;
    r.beginFrame();
    // The rate is the plain count and is not scaled by the time taken: 90 frames in 1500 ms give
    // 90, not 60. beginFrame closes the window and sets the count back to 0.
    EXPECT_EQ(90, r.framesPerSecond());
    EXPECT_EQ(0, r.framesSinceRestart());
    r.drawFps();
    EXPECT_EQ("vera 14 @192,35 90 FPS", fonts->calls.back());
    EXPECT_FALSE(r.inMode2D());

    // The next window starts at 2500: 999 ms later nothing has changed.
    r.endFrame();
    clock.now = 3499;
    r.beginFrame();
    EXPECT_EQ(90, r.framesPerSecond());
    clock.now = 3500;
    r.beginFrame();
    // Exactly 1000 ms is enough to close a window. Only one endFrame came after the restart at
    // 2500, so the rate drops to 1.
    EXPECT_EQ(1, r.framesPerSecond());
}

TEST(RendererWindow, FrameRateTextIsDrawnOnlyWhenShown)
{
    RenderWindow win(320, 240);
    ASSERT_TRUE(win.ok()) << win.error();
    Renderer& r = win.renderer();
    RecordingFonts* fonts = new RecordingFonts();
    r.setFontRenderer(fonts);
    {
        // The setting is limited to this block; drawFps must run inside it.
        ScopedGameVar hide("showfps", "0");
        r.drawFps();
    }
    EXPECT_TRUE(fonts->calls.empty());
    EXPECT_EQ(fonts, r.fontRenderer());
}

TEST(RendererWindow, FrameRateTextAppearsInWhiteAtTheBottomRight)
{
    TempDir dir;
    // The real font renderer loads its data by relative path, so the game directory is copied and
    // made the working directory before init().
    copyGameDir(dir.path());
    ScopedWorkingDir cwd(dir.path());
    RenderWindow win(320, 240);
    ASSERT_TRUE(win.ok()) << win.error();
    Renderer& r = win.renderer();
    ImageFontRenderer* fonts = new ImageFontRenderer();
    fonts->setRenderer(&r);
    r.setFontRenderer(fonts);
    ASSERT_TRUE(fonts->init());
    ScopedGameVar show("showfps", "1");

    r.beginFrame();
    r.drawFps();
    int white = 0, elsewhere = 0;
    // A box around the expected text. Its white pixels are counted with a tolerance of 40, which
    // also accepts slightly dimmed glyph edges.
    std::vector<Rgba> box = win.readPixels(192, 33, 60, 16);
    for (const Rgba& p : box)
        white += colourNear(p, 255, 255, 255, 40);
    // Everything left of x 190 must be exactly black, with no tolerance, so text that is shifted
    // or drawn twice shows up here.
    for (const Rgba& p : win.readPixels(0, 0, 190, 240))
        elsewhere += !colourNear(p, 0, 0, 0, 0);
    EXPECT_GT(white, 20) << "the text '0 FPS' should be drawn from x 192 on the baseline y 35";
    EXPECT_EQ(0, elsewhere);
    ASSERT_TRUE(win.saveScreenshot(dir.file("fps.png")));
}

// The glow pass renders into the lower-left 256 by 256 pixels and stretches them over the
// window: a glowing body shows its glow where it stands and nothing glows where nothing does,
// also in windows less than 256 pixels wide or high (the smallest mode is 320 by 240), whose
// capture reaches past their edge.
TEST(RendererWindow, TheGlowLiesOverWhatGlowsAtEveryWindowSize)
{
    // One size larger than 256 both ways, two that are too low and one that is too narrow.
    const int sizes[][2] = {{640, 480}, {320, 240}, {400, 200}, {200, 400}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        RenderWindow win(size[0], size[1]);
        ASSERT_TRUE(win.ok()) << win.error();
        Renderer& r = win.renderer();
        const int w = r.width(), h = r.height();
        // A refused mode would fall back to 640 by 480, so the real size is asserted before
        // positions are worked out from it.
        ASSERT_EQ(w, size[0]);
        ASSERT_EQ(h, size[1]);
        r.beginFrame();
        r.setCamera(0, 0, -256);
        // The order matters: the camera is set before the capture, the glowing body is drawn
        // between begin and end, and drawBloom then lays the result over the window.
        r.beginBlurCapture();
        r.enableTexturing(false);
        r.enableBlend(false);
        r.colour3ub(255, 255, 255);
        // Near the top right of the view (256 units above the camera at the window's top edge).
        const float aspect = static_cast<float>(w) / static_cast<float>(h);
        // At 640 by 480 the view reaches 341.3 units sideways. The quad spans x 170.7 to 317.3 and
        // y 190 to 246, which is about pixels 480 to 617 across and 418 to 470 up; the probe at
        // 560, 446 lies inside.
        r.drawTexturedQuad(128 * aspect, 246, 0, 110 * aspect, 56);
        r.endBlurCapture();
        r.drawBloom();
        // The quad covers window x from 3/4 to about 24/25 of the width, y from 87 % to 98 %
        // of the height.
        const Rgba lit = win.pixel(w * 7 / 8, h * 93 / 100);
        EXPECT_GT(lit.r, 70) << "no glow over the glowing quad: " << describe(lit);
        // At 640 by 480 these are (80, 460), (320, 432), (80, 60) and (560, 240): beside the quad,
        // in the opposite corner and below it. A glow that is shifted, mirrored or wrongly
        // stretched would light one of them.
        for (const auto& at : {std::make_pair(w / 8, h * 96 / 100), std::make_pair(w / 2, h * 90 / 100),
                               std::make_pair(w / 8, h / 8), std::make_pair(w * 7 / 8, h / 2)}) {
            const Rgba dark = win.pixel(at.first, at.second);
            EXPECT_LT(dark.r + dark.g + dark.b, 30)
                << "glow where nothing glows, at " << at.first << "," << at.second << ": " << describe(dark);
        }
    }
}
