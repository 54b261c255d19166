/*
 * Gives tests a real OpenGL window whose pixels they can read back, and moves test images to and
 * from files through DevIL. Once a RenderWindow is ok(), the order is begin2DPicture, the drawing,
 * then readPixels, pixel or saveScreenshot, which all read the back buffer. Game variables are
 * global: opening a window declares the shipped ones if needed, and ScopedGameVar changes one for
 * a while. The image functions need no window.
 */
#include "support/RenderTestSupport.h"

#include <GL/gl.h>
#include <IL/il.h>
// ilut.h declares its OpenGL functions only on request.
#define ILUT_USE_OPENGL
#include <IL/ilut.h>
#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/console/GameVar.h"
#include "presentation/render/Renderer.h"

bool colourNear(const Rgba& c, int r, int g, int b, int tolerance)
{
    // The bytes are promoted to int before subtracting, so 2 against 5 gives -3 and then 3, which
    // the default tolerance still accepts.
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

std::string describe(const Rgba& c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

void declareShippedGameVars()
{
    // One variable stands for the whole set: once "drawbodies" exists the file is not read, so
    // values a test has changed are kept.
    if (findGameVar("drawbodies"))
        return;
    loadGameVars(std::string(BX_GAME_DIR) + "/data/gamevars.xml");
}

ScopedGameVar::ScopedGameVar(const std::string& varName, const std::string& value) : name(varName)
{
    GameVar* var = getGameVar(name);
    previous = var->value;
    var->setValue(value);
}

ScopedGameVar::~ScopedGameVar()
{
    // Looks the name up again instead of keeping a pointer. Nested objects for one name unwind in
    // reverse, each putting back the value it found.
    getGameVar(name)->setValue(previous);
}

// The renderer is owned from here on, so it is deleted even when the constructor returns early.
RenderWindow::RenderWindow(int width, int height, Renderer* renderer) : rend(renderer ? renderer : new Renderer())
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        failure = "DISPLAY is not set: window tests need an X server (./test.sh starts Xvfb, or run "
                  "'Xvfb :71 -screen 0 1280x1024x24 -nolisten tcp &' and export DISPLAY=:71)";
        return;
    }
    // Mesa's software rasteriser gives the same picture on every machine.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // The final 0 keeps a value already in the environment, so a run can choose another driver.
    // SDL reads these when a subsystem starts, so they are set before that.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // When the X connection fails SDL would quietly pick a terminal driver without OpenGL.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    declareShippedGameVars();

    // Set before the first SDL start, so the destructor calls SDL_Quit even if a later step fails.
    sdlStarted = true;
    // The X server of the test machines now and then hangs up on a new client at once; a
    // second try gets through. With video already up, Renderer::init starts only the rest.
    for (int attempt = 0; attempt < 50 && !SDL_WasInit(SDL_INIT_VIDEO); ++attempt)
        SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        failure = std::string("cannot open the display ") + display + ": " + SDL_GetError();
        return;
    }
    if (!rend->init()) {
        failure = std::string("Renderer::init failed: ") + SDL_GetError();
        return;
    }
    if (!rend->setVideoMode(width, height, false)) {
        failure = std::string("setVideoMode failed: ") + SDL_GetError();
        return;
    }
    opened = true;
}

RenderWindow::~RenderWindow()
{
    // SDL_Quit takes the window and its OpenGL context away, so the renderer goes first, while
    // both still exist.
    delete rend;
    if (sdlStarted)
        SDL_Quit();
}

int RenderWindow::width() const
{
    return rend->width();
}

int RenderWindow::height() const
{
    return rend->height();
}

void RenderWindow::begin2DPicture()
{
    // Leaves any 2-D mode from an earlier picture, so the identity matrices below are in place
    // when begin2D starts afresh.
    rend->end2D();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    rend->begin2D();
}

std::vector<Rgba> RenderWindow::readPixels(int x, int y, int w, int h)
{
    std::vector<Rgba> pixels(static_cast<std::size_t>(w) * h, Rgba{0, 0, 0, 0});
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rgba is four bytes in the order GL_RGBA writes them, so the vector is filled directly. In an
    // area 10 pixels wide, the pixel at column 2, row 1 lands at index 12.
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

Rgba RenderWindow::pixel(int x, int y)
{
    return readPixels(x, y, 1, 1)[0];
}

bool RenderWindow::saveScreenshot(const std::string& path)
{
    glFinish();
    glReadBuffer(GL_BACK);
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    bool ok = ilutGLScreen() && ilSave(IL_PNG, path.c_str());
    ilDeleteImages(1, &image);
    return ok;
}

bool writeTestImage(const std::string& path, int w, int h, const std::function<Rgba(int x, int y)>& pixelAt,
                    bool alpha)
{
    ilInit();
    ilEnable(IL_FILE_OVERWRITE);
    const int channels = alpha ? 4 : 3;
    std::vector<unsigned char> data(static_cast<std::size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgba c = pixelAt(x, y);
            // With w = 4 and three channels, pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
            unsigned char* p = &data[(static_cast<std::size_t>(y) * w + x) * channels];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            if (alpha)
                p[3] = c.a;
        }
    }
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    bool ok = ilTexImage(w, h, 1, static_cast<ILubyte>(channels), alpha ? IL_RGBA : IL_RGB, IL_UNSIGNED_BYTE,
                         data.data());
    // Rows were filled top row first.
    ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent and needs no directory.
    if (!parent.empty())
        std::filesystem::create_directories(parent);
    // Any earlier file goes first, so a failed save cannot leave an old picture behind that looks
    // like the new one.
    std::remove(path.c_str());
    ok = ok && ilSaveImage(path.c_str());
    ilDeleteImages(1, &image);
    return ok;
}

bool readTestImage(const std::string& path, int& w, int& h, std::vector<Rgba>& pixels)
{
    ilInit();
    // Leave DevIL's origin settings as the texture loader expects them.
    ILboolean originWasSet = ilIsEnabled(IL_ORIGIN_SET);
    ILint originMode = ilGetInteger(IL_ORIGIN_MODE);
    ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
    ilEnable(IL_ORIGIN_SET);
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // Converting to RGBA bytes gives four channels whatever the file stores. On failure w, h and
    // pixels keep their old values.
    bool ok = ilLoadImage(path.c_str()) && ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE);
    if (ok) {
        w = ilGetInteger(IL_IMAGE_WIDTH);
        h = ilGetInteger(IL_IMAGE_HEIGHT);
        pixels.assign(static_cast<std::size_t>(w) * h, Rgba{0, 0, 0, 0});
        ilCopyPixels(0, 0, 0, w, h, 1, IL_RGBA, IL_UNSIGNED_BYTE, pixels.data());
    }
    ilDeleteImages(1, &image);
    // The origin mode is put back on failure too; the flag is switched off only if it was off on
    // entry.
    ilOriginFunc(static_cast<ILenum>(originMode));
    if (!originWasSet)
        ilDisable(IL_ORIGIN_SET);
    return ok;
}
