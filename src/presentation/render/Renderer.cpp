/*
 * Draws everything through fixed-function OpenGL, with SDL for the window and DevIL for pictures.
 * init opens the window through setVideoMode, which sets the basic GL state and rebuilds the
 * textures, and postInit then fetches the display modes and settings; after that, frames run
 * between beginFrame and endFrame. The draw calls share GL's current state along with a few
 * members: the bound texture and its path, the 2-D flag, the capture flag, and the camera with its
 * frustum. Bloom needs an order of its own: capture the scene small, end the capture, draw the
 * visible scene, then lay the captured picture over it.
 */
#include "presentation/render/Renderer.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <IL/il.h>
#include <IL/ilu.h>
// ilut.h declares its OpenGL functions only on request.
#define ILUT_USE_OPENGL
#include <IL/ilut.h>
#include <SDL/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "core/console/Console.h"
#include "core/console/GameVar.h"
#include "core/util/Dimension.h"
#include "core/util/Quad.h"
#include "core/util/RGBAColour.h"
#include "core/util/Vertex.h"
#include "core/world/Body.h"
#include "presentation/render/FontRenderer.h"

namespace {

const char* const windowCaption = "Brontavurex";
const char* const outlineTexture = "data/particles/brightpart.tga";
const int blurSize = 256;

int intOf(const GameVar* var)
{
    // A setting that has not been fetched yet reads as 0, so the code that tests it takes its
    // "off" branch instead of following a null pointer.
    return var ? var->intValue : 0;
}

// Truncation toward zero keeping the low eight bits, so 300 gives 44 and -1 gives 255. An
// infinity (a colour of "1e39" read as a float) has no low bits and gives 0, like NaN.
unsigned char channelByte(float value)
{
    if (!std::isfinite(value))
        return 0;
    // Reducing modulo 256 in double comes before the cast, because a float such as 1e30 does not
    // fit an int. fmod keeps the sign of its first operand, so a negative remainder is lifted by
    // 256 afterwards.
    double whole = std::fmod(std::trunc(static_cast<double>(value)), 256.0);
    if (whole < 0)
        whole += 256.0;
    return static_cast<unsigned char>(static_cast<int>(whole));
}

std::string fourDigits(int n)
{
    // Each digit is taken modulo 10, which keeps the text at four characters: 42 gives 0042 and
    // 12345 gives 2345.
    char text[16];
    std::snprintf(text, sizeof text, "%d%d%d%d", (n / 1000) % 10, (n / 100) % 10, (n / 10) % 10, n % 10);
    return text;
}

} // namespace

// setVideoMode and postInit reach SDL through the two stored callables. The "nothing held" marks
// differ by kind: 0 for the blur texture, since GL does not hand out that name, and -1 for the
// grabbed image and the current texture.
Renderer::Renderer()
    : requestMode([](int w, int h, int bpp, std::uint32_t flags) { return SDL_SetVideoMode(w, h, bpp, flags); }),
      listModes([](SDL_PixelFormat* format, std::uint32_t flags) { return SDL_ListModes(format, flags); }),
      fonts(nullptr), showfps(nullptr), rbodystring(nullptr), bloomblurpixels(nullptr), vidwidth(nullptr),
      vidheight(nullptr), drawbodies(nullptr), vsync(nullptr), drawoutlines(nullptr), cachetextureids(nullptr),
      movierecord(nullptr), up(0, 1, 0), fullscreen(false), in2D(false), fps(0), framesCounted(0), windowWidth(0),
      windowHeight(0), blurTexture(0), blurWidth(0), blurHeight(0), capturing(false), ringIndex(0), bloomMode(1),
      nextThrottleTime(0), screenshotCounter(0), currentTextureId(-1), grabbedImage(-1)
{
    std::fill(beamCorners, beamCorners + 8, 0.0f);
    std::fill(ringTextures, ringTextures + 8, 0u);
    fpsTimer.interval = 1000;
}

Renderer::~Renderer()
{
    delete fonts;
    for (Dimension* mode : modes)
        delete mode;
    modes.clear();
    // Deleting a texture needs the GL context, so the renderer has to be destroyed while the
    // window is still open.
    if (blurTexture != 0)
        glDeleteTextures(1, &blurTexture);
    if (grabbedImage != -1) {
        ILuint image = static_cast<ILuint>(grabbedImage);
        ilDeleteImages(1, &image);
    }
}

bool Renderer::init()
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_NOPARACHUTE) < 0)
        return false;
    std::cout << "Initialised SDL\n";
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0)
        return false;
    std::cout << "Initialised Video\n";

    // This has to be asked before the first video mode is set: until then SDL reports the
    // desktop's size, afterwards the window's. Without an answer 640 x 480 is used.
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    int desktopWidth = info ? info->current_w : 640;
    int desktopHeight = info ? info->current_h : 480;
    std::cout << "Current Desktop Res: " << desktopWidth << " x " << desktopHeight << std::endl;

    // GL attributes count only for a mode set after them, so this stands before setVideoMode.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // setVideoMode reads vsync, so the pointer has to be fetched before the call below; the
    // settings that only drawing needs wait for postInit.
    vsync = getGameVar("vsync");
    drawoutlines = getGameVar("drawoutlines");
    cachetextureids = getGameVar("cachetextureids");

    if (!setVideoMode(desktopWidth, desktopHeight, false))
        return false;
    bool result = postInit();

    ilInit();
    iluInit();
    // Without this, ilSave refuses to replace a file that already exists.
    ilEnable(IL_FILE_OVERWRITE);
    // DevIL's OpenGL side queries the context when it is selected, so it comes after the window
    // has been opened.
    ilutRenderer(ILUT_OPENGL);
    ilutEnable(ILUT_OPENGL_CONV);

    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    return result;
}

bool Renderer::setVideoMode(int width, int height, bool fs)
{
    // The swap interval is fixed when the mode is set, so a changed "vsync" takes effect at the
    // next call of this method. Only the value 1 turns it on.
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, intOf(vsync) == 1 ? 1 : 0);

    const std::uint32_t baseFlags = SDL_OPENGL | SDL_ANYFORMAT;
    fullscreen = fs;
    // A depth of 0 bits asks SDL for the display's current depth.
    SDL_Surface* surface = requestMode(width, height, 0, baseFlags | (fs ? SDL_FULLSCREEN : 0));
    if (!surface) {
        std::cout << "Error: Video Mode change failed" << std::endl;
        std::cout << "Falling back to 640x480 : windowed" << std::endl;
        // Typed as "vidrestart" or stored in the config, the refusal must show where the player looks.
        consolePrintWarning("The display refused " + std::to_string(width) + " x " + std::to_string(height)
                            + (fs ? " full screen" : " windowed") + "; falling back to 640 x 480 windowed");
        // The fallback overwrites width, height and the flag as well, so that the viewport, the
        // aspect ratio and the stored window size below describe the window that really opened.
        surface = requestMode(640, 480, 0, baseFlags);
        width = 640;
        height = 480;
        fullscreen = false;
        if (!surface) {
            // Going on would draw into no GL context at all.
            std::cout << "Error: could not open even a 640x480 window: " << SDL_GetError() << std::endl;
            return false;
        }
    }

    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // GL does not follow a window's size by itself; the viewport has to be set for each new mode,
    // and endBlurCapture later returns to this same rectangle.
    glViewport(0, 0, width, height);
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // This projection holds only until the first beginFrame, which loads its own 90-degree one.
    gluPerspective(45.0, aspect, 0.1, 4096.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    viewFrustum.setup(45.0f, aspect, 0.1f, 4096.0f);

    std::cout << "REND New Res: " << width << " , " << height << std::endl;
    // A new mode may come with a new GL context, which takes every texture with it.
    resetTextures();

    // The size is stored only once a window is open, so a false return leaves the earlier size in
    // place.
    windowWidth = width;
    windowHeight = height;
    return true;
}

bool Renderer::postInit()
{
    // SDL has three kinds of answer: null when no mode fits, which ends the program here; -1 when
    // any size will do, which leaves the list empty; otherwise an array closed by a null pointer.
    SDL_Rect** list = listModes(nullptr, SDL_FULLSCREEN | SDL_HWSURFACE);
    for (Dimension* mode : modes)
        delete mode;
    modes.clear();
    if (list == nullptr) {
        std::cout << "No modes available!\n" << std::flush;
        std::exit(-1);
    }
    if (list == reinterpret_cast<SDL_Rect**>(-1)) {
        std::cout << "All resolutions available.\n";
    } else {
        std::cout << "Available Modes\n\n";
        for (int i = 0; list[i]; ++i) {
            std::cout << " " << list[i]->w << " x " << list[i]->h << ",";
            // The renderer owns these; they are freed by the next postInit or by the destructor.
            modes.push_back(new Dimension(list[i]->w, list[i]->h, 0));
        }
        // SDL lists the largest mode first, while videoModes promises ascending order.
        std::reverse(modes.begin(), modes.end());
    }
    std::cout << "\n\n";

    SDL_WM_SetCaption(windowCaption, windowCaption);
    // A held key repeats after 500 ms, then every 30 ms.
    SDL_EnableKeyRepeat(500, 30);
    // SDL fills in the typed character of a key event only while this is on.
    SDL_EnableUNICODE(1);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_WM_GrabInput(SDL_GRAB_OFF);

    fpsTimer.interval = 1000;
    fpsTimer.running = true;
    fpsTimer.start = fpsTimer.now = fpsTimer.last = currentTicks();

    // The settings are kept as pointers and read at each use, so a value changed later counts from
    // the next read without another postInit.
    showfps = getGameVar("showfps");
    rbodystring = getGameVar("rbodystring");
    bloomblurpixels = getGameVar("bloomblurpixels");
    vidwidth = getGameVar("vidwidth");
    vidheight = getGameVar("vidheight");
    drawbodies = getGameVar("drawbodies");
    movierecord = getGameVar("movierecord");

    createBlurTexture(blurSize, blurSize);
    return true;
}

// Rebuilds the projection and resets the modelview matrix, so camera moves of the previous frame
// do not add up. Depth test and alpha blending are switched on again because drawing operations
// leave them as they please.
bool Renderer::beginFrame()
{
    float aspect = static_cast<float>(windowWidth) / static_cast<float>(windowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, aspect, 0.1, 4096.0);
    // Half of the 90-degree view.
    viewFrustum.setup(45.0f, aspect, 0.1f, 4096.0f);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLoadIdentity();
    // Stands before the camera move, so that move and all coordinates are scaled too: a camera
    // distance of 512 becomes 7.68 in eye space, and the far plane at 4096 lies about 273,000
    // world units away.
    glScalef(0.015f, 0.015f, 0.015f);

    fpsTimer.last = fpsTimer.now;
    fpsTimer.now = currentTicks();
    // The counter is shown as it stands once at least 1000 ms have passed, without dividing by the
    // exact time: 60 frames in 1005 ms read as 60. Until the first interval is over, fps is 0.
    if (fpsTimer.now - fpsTimer.start >= fpsTimer.interval) {
        fps = framesCounted;
        framesCounted = 0;
        fpsTimer.running = true;
        fpsTimer.start = fpsTimer.now = fpsTimer.last = currentTicks();
    }
    return true;
}

bool Renderer::endFrame()
{
    ++framesCounted;
    SDL_GL_SwapBuffers();
    return true;
}

void Renderer::begin2D()
{
    // The projection stack may be only two matrices deep, so a nested push could overflow it; the
    // flag lets just the outer call push. Depth is not counted: the first end2D leaves 2-D mode
    // however many begin2D calls came before it.
    if (in2D)
        return;
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit becomes one window pixel. z has to stay within -1 and 1 or the drawing is clipped
    // away.
    glOrtho(0, windowWidth, 0, windowHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    in2D = true;
}

void Renderer::end2D()
{
    if (!in2D)
        return;
    // Both stacks are popped to match begin2D's two pushes, ending in modelview mode, which the
    // drawing operations expect. The depth test is then switched on whatever it was before
    // begin2D.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    in2D = false;
}

void Renderer::enableBlend(bool on)
{
    if (on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

void Renderer::blendAdditive()
{
    // The source, weighted by its alpha, is added to what is already there, so overlapping sprites
    // brighten each other and their order does not matter.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

void Renderer::blendAlpha()
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void Renderer::enableTexturing(bool on)
{
    if (on)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
}

void Renderer::bindTexture(const std::string& path, bool clamp)
{
    glEnable(GL_TEXTURE_2D);
    currentTextureId = textureManager.bind(path, clamp);
    // drawTextureRegion looks up the image size under this path, so it changes together with the
    // binding.
    currentTexturePath = path;
}

void Renderer::bindTextureNoClamp(const std::string& path)
{
    bindTexture(path, false);
}

void Renderer::bindTextureId(int glId)
{
    // The path stays as it was: drawTextureRegion goes on measuring by the last path given to
    // bindTexture, so bind by path before using it.
    currentTextureId = textureManager.bindId(glId);
}

void Renderer::bindTextureQuiet(const std::string& path)
{
    currentTextureId = textureManager.bind(path, false);
}

int Renderer::textureId(const std::string& path)
{
    return textureManager.id(path);
}

void Renderer::releaseTexture(const std::string& path)
{
    textureManager.release(path);
}

void Renderer::resetTextures()
{
    createBlurTexture(blurSize, blurSize);
    textureManager.releaseAll();
}

void Renderer::colour3ub(unsigned char r, unsigned char g, unsigned char b)
{
    glColor3ub(r, g, b);
}

void Renderer::colour4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    glColor4ub(r, g, b, a);
}

void Renderer::colour(const RGBAColour& c)
{
    glColor4ub(channelByte(c.r), channelByte(c.g), channelByte(c.b), channelByte(c.a));
}

void Renderer::drawTexturedQuad(float x, float y, float z, float w, float h)
{
    // t falls from 1 at the top edge to 0 at the bottom, as GL counts image rows from the bottom
    // up. The current colour is left to the caller.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex3f(x, y, z);
    glTexCoord2f(1, 1);
    glVertex3f(x + w, y, z);
    glTexCoord2f(1, 0);
    glVertex3f(x + w, y - h, z);
    glTexCoord2f(0, 0);
    glVertex3f(x, y - h, z);
    glEnd();
}

void Renderer::drawQuad(const Quad& quad)
{
    glBegin(GL_QUADS);
    for (const Vertex* v : quad.vertices) {
        glTexCoord2f(v->u, v->v);
        // Every corner sets its own colour, and that of the last corner stays current after the
        // quad.
        glColor4ub(channelByte(v->r), channelByte(v->g), channelByte(v->b), channelByte(v->a));
        glVertex3f(v->x, v->y, v->z);
    }
    glEnd();
}

void Renderer::drawTextureRegion(float x, float y, float z, float w, float h)
{
    float texWidth = static_cast<float>(textureManager.width(currentTexturePath));
    float texHeight = static_cast<float>(textureManager.height(currentTexturePath));
    std::cout << currentTexturePath << std::endl;
    glBegin(GL_QUADS);
    // x and y serve both as the place on screen and as the pixel position in the image. In a 256 x
    // 256 texture, x 64 and w 32 give s from 0.25 to 0.375, and y 128 with h 32 gives t from 0.5
    // down to 0.375.
    glTexCoord2f(x / texWidth, y / texHeight);
    glVertex3f(x, y, z);
    glTexCoord2f((x + w) / texWidth, y / texHeight);
    glVertex3f(x + w, y, z);
    glTexCoord2f((x + w) / texWidth, (y - h) / texHeight);
    glVertex3f(x + w, y - h, z);
    glTexCoord2f(x / texWidth, (y - h) / texHeight);
    glVertex3f(x, y - h, z);
    glEnd();
}

void Renderer::drawCentredQuad(float cx, float cy, float z, float halfW, float halfH, bool beginEnd)
{
    // With beginEnd false the caller has to be inside glBegin(GL_QUADS) already, and the texture
    // cannot change until its glEnd.
    if (beginEnd)
        glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex3f(cx - halfW, cy + halfH, z);
    glTexCoord2f(1, 1);
    glVertex3f(cx + halfW, cy + halfH, z);
    glTexCoord2f(1, 0);
    glVertex3f(cx + halfW, cy - halfH, z);
    glTexCoord2f(0, 0);
    glVertex3f(cx - halfW, cy - halfH, z);
    if (beginEnd)
        glEnd();
}

// Fills three arrays in main memory and draws them with one call instead of a glBegin/glEnd per
// quad. The arrays are members, so their memory is reused from batch to batch.
void Renderer::drawCentredQuads(const CentredQuad* quads, int count)
{
    if (count <= 0)
        return;
    const std::size_t n = static_cast<std::size_t>(count);
    // Each quad takes four corners of three floats and four colours of four bytes; three quads
    // need 36 floats and 48 bytes.
    batchVertices.resize(n * 12);
    batchColours.resize(n * 16);
    // The image corners are the same for every quad: filled once for the largest batch yet.
    static const float corners[8] = {0, 1, 1, 1, 1, 0, 0, 0};
    // Size divided by 8 is the number of quads already covered: with 10 present and 15 wanted,
    // five are appended. A smaller batch uses just the front of the array.
    for (std::size_t i = batchTexCoords.size() / 8; i < n; ++i)
        batchTexCoords.insert(batchTexCoords.end(), corners, corners + 8);
    float* v = batchVertices.data();
    unsigned char* c = batchColours.data();
    for (std::size_t i = 0; i < n; ++i, v += 12, c += 16) {
        const CentredQuad& q = quads[i];
        const float left = q.x - q.halfWidth, right = q.x + q.halfWidth;
        const float top = q.y + q.halfHeight, bottom = q.y - q.halfHeight;
        // The corners run in the same order as in drawCentredQuad, so that they meet the matching
        // texture corners.
        const float quad[12] = {left, top, q.z, right, top, q.z, right, bottom, q.z, left, bottom, q.z};
        std::copy(quad, quad + 12, v);
        for (int k = 0; k < 16; k += 4) {
            c[k] = q.r;
            c[k + 1] = q.g;
            c[k + 2] = q.b;
            c[k + 3] = q.a;
        }
    }
    // Nothing else draws from arrays, so they stay switched on between batches (a new context
    // after a video mode change starts with them off again).
    if (!glIsEnabled(GL_VERTEX_ARRAY)) {
        // The three arrays are switched on together, so testing the vertex array alone answers for
        // all of them.
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
    }
    // The pointers are handed over for every batch, since a resize may have moved the vectors'
    // memory.
    glVertexPointer(3, GL_FLOAT, 0, batchVertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, batchTexCoords.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, batchColours.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(n * 4));
    // The current colour is undefined after drawing from a colour array; later drawing sees the
    // last quad's, as if they had been drawn one by one.
    const CentredQuad& last = quads[n - 1];
    glColor4ub(last.r, last.g, last.b, last.a);
}

void Renderer::drawImage(float x, float y, float z, float w, float h, const std::string& path, bool additive,
                         bool clamp)
{
    // The colour in force is kept, so the caller sets it beforehand; drawSprite, by contrast,
    // switches to white itself.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    if (additive)
        blendAdditive();
    else
        blendAlpha();
    bindTexture(path, clamp);
    drawTexturedQuad(x, y, z, w, h);
}

void Renderer::drawImageSimple(float x, float y, float z, float w, float h, const std::string& path)
{
    drawImage(x, y, z, w, h, path, false, false);
}

void Renderer::drawSprite(float cx, float cy, float z, float w, float h, const std::string& path)
{
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    colour3ub(255, 255, 255);
    bindTextureNoClamp(path);
    drawCentredQuad(cx, cy, z, w * 0.5f, h * 0.5f, true);
}

void Renderer::drawFan(int n, const std::vector<Vertex*>& points)
{
    // A count beyond the list would read past its end.
    int count = std::min(n, static_cast<int>(points.size()));
    glBegin(GL_TRIANGLE_FAN);
    for (int i = 0; i < count; ++i)
        glVertex3f(points[i]->x, points[i]->y, points[i]->z);
    if (count > 0)
        glVertex3f(points[0]->x, points[0]->y, points[0]->z);
    glEnd();
}

void Renderer::drawColouredFan(int n, const std::vector<Vertex*>& points, const std::vector<RGBAColour*>& colours)
{
    // The shortest of the three lengths counts, so neither list is read past its end.
    int count = std::min({n, static_cast<int>(points.size()), static_cast<int>(colours.size())});
    glBegin(GL_TRIANGLE_FAN);
    for (int i = 0; i < count; ++i) {
        colour(*colours[i]);
        glVertex3f(points[i]->x, points[i]->y, points[i]->z);
    }
    if (count > 0) {
        // Point 0 comes back with its own colour, which stays current after the fan.
        colour(*colours[0]);
        glVertex3f(points[0]->x, points[0]->y, points[0]->z);
    }
    glEnd();
}

// Has to run between glBegin(GL_LINES) and glEnd. GL joins the vertices in pairs, 0 with 1 and 2
// with 3, each end in its own colour.
static void emitLineVertices(const Quad& quad)
{
    for (const Vertex* v : quad.vertices) {
        glColor4ub(channelByte(v->r), channelByte(v->g), channelByte(v->b), channelByte(v->a));
        glVertex3f(v->x, v->y, v->z);
    }
}

void Renderer::drawQuadListLines(const std::vector<Quad*>& quads)
{
    glBegin(GL_LINES);
    for (const Quad* quad : quads)
        if (quad)
            emitLineVertices(*quad);
    glEnd();
}

void Renderer::drawLine2D(float x1, float y1, float x2, float y2, unsigned char r, unsigned char g, unsigned char b,
                          unsigned char a)
{
    colour4ub(r, g, b, a);
    // With blending off the alpha passed in has no visible effect. Blending stays off afterwards,
    // so a caller that draws translucent things next has to enable it again.
    glDisable(GL_BLEND);
    glBegin(GL_LINES);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glEnd();
}

void Renderer::drawLine2DWidth(float x1, float y1, float x2, float y2, float width)
{
    GLfloat previous = 1.0f;
    // Unlike most state here, the line width is put back. It has to be read before glBegin,
    // because GL allows no queries between glBegin and glEnd.
    glGetFloatv(GL_LINE_WIDTH, &previous);
    glLineWidth(width);
    glBegin(GL_LINES);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glEnd();
    glLineWidth(previous);
}

void Renderer::drawQuadLines(const Quad& quad)
{
    glDisable(GL_BLEND);
    glBegin(GL_LINES);
    emitLineVertices(quad);
    glEnd();
}

void Renderer::enableScissor(bool on)
{
    if (on)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
}

void Renderer::setScissorF(float x, float y, float w, float h)
{
    // The casts cut towards zero: x 10.9 becomes 10.
    setScissor(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
}

void Renderer::setScissor(int x, int y, int w, int h)
{
    // GL counts the box from the window's bottom-left corner. A negative width or height is a GL
    // error and leaves the previous box in force.
    glScissor(x, y, w, h);
}

Vector Renderer::unprojectMid(double x, double y)
{
    // In beginFrame's projection a depth of 0.5 lies only about 0.2 in front of the eye, since
    // depth values crowd towards the near plane; in 2-D mode it is z 0. The z found is dropped, so
    // only x and y carry meaning.
    Vector result = unproject(x, y, 0.5);
    result.z = 0;
    return result;
}

Vector Renderer::unproject(double x, double y, double depth)
{
    // This value is also returned when gluUnProject fails, as it does for matrices that cannot be
    // inverted.
    Vector result(0, 0, -512);
    if (!in2D)
        glPushMatrix();
    GLdouble modelview[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The tests treat entries 2 and 3, width and height, as the right and top edges, which holds
    // because setVideoMode puts the viewport's corner at 0, 0.
    if (viewport[0] <= x && x <= viewport[2] && viewport[1] <= y && y <= viewport[3]) {
        GLdouble ox = 0, oy = 0, oz = 0;
        // The mouse's y runs down while GL's runs up: in a viewport 480 high, y 10 becomes 470.
        if (gluUnProject(x, viewport[3] - y, depth, modelview, projection, viewport, &ox, &oy, &oz) == GL_TRUE)
            result.setXYZ(static_cast<float>(ox), static_cast<float>(oy), static_cast<float>(oz));
    }
    if (!in2D)
        glPopMatrix();
    return result;
}

Vector Renderer::zeroVector(double, double, double)
{
    return Vector(0, 0, 0);
}

void Renderer::drawFps()
{
    if (intOf(showfps) == 0)
        return;
    // If the caller is already in 2-D mode, this does nothing, yet the end2D below still ends that
    // mode. Call drawFps outside a 2-D section or at its end.
    begin2D();
    colour3ub(255, 255, 255);
    std::string text = std::to_string(fps) + " FPS";
    enableTexturing(true);
    if (fonts) {
        fonts->selectFont("vera", 14);
        fonts->drawShadowText(static_cast<float>(windowWidth - 128), 35.0f, text);
    }
    end2D();
}

void Renderer::translateCamera(float x, float y, float z)
{
    // x and y move the scene against the camera, but z is applied as given: z -512 puts the scene
    // 512 units in front of the eye, because GL looks along negative z.
    glTranslatef(-x, -y, z);
}

void Renderer::setCamera(float x, float y, float z)
{
    camera.setXYZ(x, y, z);
    // The move is multiplied onto the current matrix, so a second call in the same frame would add
    // to the first; beginFrame starts afresh.
    translateCamera(x, y, z);
    // The target mirrors the camera through the plane z = 0: from (10, 20, -512) it looks at (10,
    // 20, 512), straight along z.
    lookAt.setXYZ(x, y, -z);
    viewFrustum.update(camera, lookAt, Vector(0, 1, 0));
}

Vector* Renderer::cameraPosition()
{
    return &camera;
}

void Renderer::beamQuad(float out[8], const Vector& a, const Vector& b, float halfWidth)
{
    Vector d(b.x - a.x, b.y - a.y, b.z - a.z);
    // k points along z, so its cross product with d lies in the x-y plane at a right angle to the
    // segment. For a.z above 1 it points the other way, and the two sides of the beam swap.
    Vector k(0, 0, 1 - a.z);
    Vector p = d.cross(k);
    // Ends that share x and y (or a.z == 1) give no direction across: the quad collapses.
    if (p.x != 0 || p.y != 0 || p.z != 0)
        p.normalise();
    // Example: a (0, 0, 0), b (10, 0, 0) and half width 2 make p (0, -2, 0), and the corners are
    // (0, 2), (0, -2), (10, -2) and (10, 2).
    p = p * halfWidth;
    out[0] = a.x - p.x;
    out[1] = a.y - p.y;
    out[2] = a.x + p.x;
    out[3] = a.y + p.y;
    out[4] = b.x + p.x;
    out[5] = b.y + p.y;
    out[6] = b.x - p.x;
    out[7] = b.y - p.y;
}

void Renderer::drawBeam(const Vector& a, const Vector& b, float z, float halfWidth, bool beginEnd, bool flip)
{
    if (beginEnd)
        glBegin(GL_QUADS);
    // beamCorners is a member reused as scratch space; each beam overwrites the one before.
    beamQuad(beamCorners, a, b, halfWidth);
    // s runs across the beam and t along it, from 0 at a to 1 at b. flip therefore mirrors the
    // image across the width, not end to end.
    static const float plainS[4] = {0, 1, 1, 0};
    static const float flippedS[4] = {1, 0, 0, 1};
    static const float t[4] = {0, 0, 1, 1};
    const float* s = flip ? flippedS : plainS;
    for (int i = 0; i < 4; ++i) {
        glTexCoord2f(s[i], t[i]);
        glVertex3f(beamCorners[2 * i], beamCorners[2 * i + 1], z);
    }
    if (beginEnd)
        glEnd();
}

void Renderer::drawBeamSimple(const Vector& a, const Vector& b, float z, float halfWidth, bool beginEnd)
{
    drawBeam(a, b, z, halfWidth, beginEnd, false);
}

void Renderer::drawTiledBeam(const Vector& a, const Vector& b, float z, float halfWidth, float tileLength,
                             bool beginEnd, bool flip)
{
    glEnable(GL_DEPTH_TEST);
    if (beginEnd)
        glBegin(GL_QUADS);

    // The beam lies flat at depth z, so the tiles are measured in x and y only.
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    float length2 = dx * dx + dy * dy;
    // Guards the division by the length, and with a tile length of zero the loop would have no
    // step to take.
    if (length2 > 0 && tileLength > 0) {
        float length = std::sqrt(length2);
        Vector step(dx / length * tileLength, dy / length * tileLength, 0);
        Vector cur(a.x, a.y, 0);
        float reached2 = 0;
        float dist2 = 0;
        // Walks from a in whole tiles, comparing squared distances to save a root per tile. Length
        // 25 with tiles of 10 gives pieces 0-10, 10-20 and 20-25: the third step would reach 30,
        // so it is cut back to b, and the whole image is squeezed into the shorter piece.
        do {
            Vector next = cur + step;
            dist2 = (next.x - a.x) * (next.x - a.x) + (next.y - a.y) * (next.y - a.y);
            // Far from the origin a short step can vanish in float rounding; end there.
            if (dist2 > length2 || dist2 <= reached2) {
                next = b;
                dist2 = length2;
            }
            reached2 = dist2;
            // beamQuad derives its direction from the first point's z. Keeping both ends at 0
            // gives every tile the same orientation, also after next was copied from b with a z of
            // its own.
            cur.z = 0;
            next.z = 0;
            drawBeam(cur, next, z, halfWidth, false, flip);
            cur = next;
        } while (dist2 < length2);
    }
    // The full-length quad is drawn in every case; when the ends coincide in x and y, or the tile
    // length is not positive, it is the only one.
    drawBeam(a, b, z, halfWidth, false, flip);

    if (beginEnd)
        glEnd();
}

void Renderer::drawTiledBeamSimple(const Vector& a, const Vector& b, float z, float halfWidth, float tileLength,
                                   bool beginEnd)
{
    drawTiledBeam(a, b, z, halfWidth, tileLength, beginEnd, false);
}

void Renderer::drawBodyLabel(Body* body, float z, bool shadowed)
{
    if (!fonts)
        return;
    fonts->selectFont("vera", 12);
    glEnable(GL_TEXTURE_2D);
    std::string text = body->idname + " : " + body->type +
                       (body->mass >= kImmovableMass ? " : Movable" : " : Unmovable");
    // The shadowed form of the vera fonts sets its own black and white, while the plain form draws
    // in the colour the caller has set, such as drawBodyFlat's black.
    if (shadowed)
        fonts->drawShadowText3D(body->pos.x, body->pos.y + 24, z, text);
    else
        fonts->drawText3D(body->pos.x, body->pos.y + 24, z, text);
}

// The fan of a body's local corners, closed by corner 0 in colour 0 (without a texture coordinate).
static void emitBodyFan(Renderer& renderer, Body* body)
{
    const std::size_t n = body->localVertices.size();
    glBegin(GL_TRIANGLE_FAN);
    for (std::size_t i = 0; i < n; ++i) {
        // The colour and coordinate lists may be shorter than the corner list. Corners beyond
        // their end keep the last value set, so a single colour paints the whole body.
        if (i < body->vertexColours.size())
            renderer.colour(body->vertexColours[i]);
        if (body->textured && i < body->texCoords.size())
            glTexCoord2f(body->texCoords[i].u, body->texCoords[i].v);
        glVertex2f(body->localVertices[i].x, body->localVertices[i].y);
    }
    if (n > 0) {
        if (!body->vertexColours.empty())
            renderer.colour(body->vertexColours[0]);
        glVertex2f(body->localVertices[0].x, body->localVertices[0].y);
    }
    glEnd();
}

void Renderer::drawBody(Body* body)
{
    if (!body || intOf(drawbodies) < 1)
        return;
    // Tested before visible: a body that draws itself is called even when that flag is false and
    // has to check it on its own. It also gets no matrix, texture or outline from here.
    if (body->isCustomDrawn()) {
        body->drawCustom(this);
        return;
    }
    if (!body->visible)
        return;

    glPushMatrix();
    // GL applies the last transformation first, so the corners are turned about the body's own
    // origin and then moved to its place. Swapped, the body would circle the world's origin.
    glTranslatef(body->renderpos.x, body->renderpos.y, body->zShift);
    glRotatef(body->angle, 0, 0, 1);
    bool wasCapturing = capturing;

    if (body->textured && !body->texture.empty()) {
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // With caching off, the path is looked up at every draw. With it on, -1 marks a body whose
        // GL name is not known yet: the first draw binds by path and remembers the name, later
        // ones bind it directly. A path the texture cache does not hold gives -1 again, so the
        // next draw repeats the lookup.
        if (intOf(cachetextureids) <= 0) {
            bindTexture(body->texture, body->clampTexture);
        } else if (body->textureId == -1) {
            bindTexture(body->texture, body->clampTexture);
            body->textureId = textureId(body->texture);
        } else {
            bindTextureId(body->textureId);
        }
    } else {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
    }

    bool transformed = body->hasTextureTransform();
    if (transformed) {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        float tx = 0, ty = 0, ta = 0, tb = 0, sx = 1, sy = 1;
        body->getTextureTransform(&tx, &ty, &ta, &tb, &sx, &sy);
        // The scale reaches the coordinates before the shift: s 0.5 with sx 2 and tx 0.25 becomes
        // 1.25. The matrix mode has to return to modelview before the fan and the glPopMatrix
        // below.
        glTranslatef(tx, ty, 0);
        glScalef(sx, sy, 1);
        glMatrixMode(GL_MODELVIEW);
    }

    emitBodyFan(*this, body);

    // Outlines are left out of the blur capture, so they do not glow.
    if (body->outlined && intOf(drawoutlines) != 0 && !wasCapturing) {
        colour(body->outlinecolour);
        // The beams ignore depth and so lie over whatever was drawn before at this spot; the test
        // comes back on after the last edge.
        glDisable(GL_DEPTH_TEST);
        blendAlpha();
        glEnable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        bindTextureNoClamp(outlineTexture);
        // Every edge, the one from the last corner back to the first included: left open, each
        // outlined polygon showed a gap on the side its corner list happened to close.
        const CornerList& corners = body->localVertices;
        const std::size_t n = corners.size();
        // Four corners give four edges, the modulo joining corner 3 to corner 0. Two corners give
        // one edge, as the way back would draw the same line twice, and fewer give none.
        const std::size_t edges = n > 2 ? n : (n == 2 ? 1 : 0);
        for (std::size_t i = 0; i < edges; ++i)
            drawBeam(corners[i], corners[(i + 1) % n], 0.001f, 2.0f, true, true);
        glEnable(GL_DEPTH_TEST);
    }

    glPopMatrix();
    // The texture matrix applies to all later drawing, so it goes back to identity, or the next
    // textured body would inherit this one's shift and scale.
    if (transformed) {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }

    // Called after the pop, so an overlay draws in world coordinates, not in the body's own.
    body->drawOverlay(this);

    if (intOf(rbodystring) == 1) {
        colour4ub(255, 255, 255, 255);
        drawBodyLabel(body, body->zShift + 0.001f, true);
    }
}

void Renderer::drawBodyFlat(Body* body)
{
    if (!body || !body->visible)
        return;
    glPushMatrix();
    // zShift is ignored here: flat bodies all lie at z 0, and only their labels use it.
    glTranslatef(body->renderpos.x, body->renderpos.y, 0);
    glRotatef(body->angle, 0, 0, 1);
    glDisable(GL_BLEND);
    if (capturing) {
        glEnable(GL_BLEND);
        // During the capture a body adds no colour of its own and dims what is behind it by its
        // alpha. At alpha 255 it leaves a black silhouette, at 128 about half the light remains,
        // so bodies block the glow behind them.
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (body->textured && !body->texture.empty() && !capturing) {
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        bindTextureNoClamp(body->texture);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    emitBodyFan(*this, body);
    if (body->outlined && !capturing && !body->localVertices.empty()) {
        colour(body->outlinecolour);
        glLineWidth(static_cast<float>(body->outlinewidth));
        glBegin(GL_LINE_LOOP);
        // The outline is raised 0.1 above the fan so that the depth test does not let the two mix.
        // Its line width stays set afterwards.
        for (const Vector& v : body->localVertices)
            glVertex3f(v.x, v.y, v.z + 0.1f);
        const Vector& first = body->localVertices[0];
        glVertex3f(first.x, first.y, first.z + 0.1f);
        glEnd();
    }
    glPopMatrix();
    body->drawOverlay(this);
    if (intOf(rbodystring) == 1) {
        colour4ub(0, 0, 0, 255);
        drawBodyLabel(body, body->zShift + 0.1f, false);
    }
}

FontRenderer* Renderer::fontRenderer()
{
    return fonts;
}

void Renderer::setFontRenderer(FontRenderer* newFonts)
{
    // Passing the renderer already in use must not delete it. Null is accepted: the old one is
    // freed, and the FPS display and body labels are then skipped.
    if (newFonts != fonts)
        delete fonts;
    fonts = newFonts;
}

bool Renderer::isFullscreen()
{
    return fullscreen;
}

void Renderer::setFullscreenFlag(bool fs)
{
    fullscreen = fs;
}

int Renderer::width()
{
    return windowWidth;
}

int Renderer::height()
{
    return windowHeight;
}

int Renderer::screenWidth()
{
    return windowWidth;
}

int Renderer::screenHeight()
{
    return windowHeight;
}

void Renderer::pushMatrix()
{
    glPushMatrix();
}

void Renderer::popMatrix()
{
    glPopMatrix();
}

Frustum* Renderer::frustum()
{
    // Points at a member, so it is valid only as long as the renderer lives, and its contents
    // change with beginFrame and setCamera.
    return &viewFrustum;
}

void Renderer::setBlurDirection(const Vector& direction)
{
    blurDirection = direction;
    blurDirection.normalise();
}

void Renderer::beginBlurCapture()
{
    capturing = true;
    // The scene is drawn small into the lower-left corner of the window's own buffer;
    // endBlurCapture then copies it from there.
    glViewport(0, 0, blurWidth, blurHeight);
}

void Renderer::endBlurCapture()
{
    glBindTexture(GL_TEXTURE_2D, blurTexture);
    // Takes the captured corner out of the frame buffer into the blur texture. The clear that
    // follows wipes the small picture, so the capture has to be finished before anything meant to
    // be seen is drawn.
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, blurWidth, blurHeight, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, windowWidth, windowHeight);
    capturing = false;
}

void Renderer::drawBloom()
{
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    begin2D();
    // Each of the four additive copies contributes a tenth of the picture: where all overlap, a
    // brightness of 200 adds about 80.
    glColor4f(1.0f, 1.0f, 1.0f, 0.1f);
    // The offset is in window pixels; a missing setting or 0 means 4.
    float offset = intOf(bloomblurpixels) == 0 ? 4.0f : static_cast<float>(intOf(bloomblurpixels));
    glBindTexture(GL_TEXTURE_2D, blurTexture);
    float w = static_cast<float>(windowWidth);
    float h = static_cast<float>(windowHeight);
    glBegin(GL_QUADS);
    // The copies are shifted towards the four diagonals, which smears the enlarged picture without
    // any real blur filter.
    emitScreenQuad(w, h, offset, offset);
    emitScreenQuad(w, h, -offset, offset);
    emitScreenQuad(w, h, -offset, -offset);
    emitScreenQuad(w, h, offset, -offset);
    glEnd();
    end2D();
    // Texturing and blending are off after the bloom, so later drawing has to enable what it
    // needs.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool Renderer::throttle125(float timeMs)
{
    // Accepts a call at 1000, refuses one at 1100 and accepts again from 1125. The wait counts
    // from the accepted call, not from a fixed beat, and all callers share the one timer: whoever
    // comes first uses up the slot.
    if (timeMs < nextThrottleTime)
        return false;
    nextThrottleTime = timeMs + 125;
    return true;
}

bool Renderer::isCapturing()
{
    return capturing;
}

void Renderer::takeScreenshot()
{
    // Read as the frame finish reads it when it asks for a frame: a rate below one frame a
    // second (0.5) records too, instead of writing "screenshots" every other second.
    takePicture(movierecord && movierecord->floatValue > 0);
}

void Renderer::takePicture(bool movie)
{
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // Reads the window's pixels into the image bound just above; on failure that image is still
    // deleted, so nothing leaks.
    if (!ilutGLScreen()) {
        std::cout << "Error taking screenshot" << std::endl;
        ilDeleteImages(1, &image);
        return;
    }
    // Both kinds take the first free number, so a recording never overwrites the pictures of an
    // earlier run; the counter stops at 9999 however long a recording runs.
    const std::string prefix = movie ? "screenshots/movie" : "screenshots/screenshot";
    std::string name;
    // Opening a file for reading tests whether its number is taken. With 0000 and 0001 present the
    // loop stops at 0002, and since the counter is a member, later calls do not begin at 0 again.
    while (screenshotCounter < 9999) {
        name = prefix + fourDigits(screenshotCounter) + ".png";
        FILE* existing = std::fopen(name.c_str(), "rb");
        if (!existing)
            break;
        std::fclose(existing);
        ++screenshotCounter;
    }
    // A still picture re-arms the warning, so a recording that fails after it is reported once
    // more.
    if (!movie)
        movieFailureTold = false;
    // A movie frame moves the counter on at once, which saves probing its own file at the next
    // frame. A still leaves the counter, and the next probe steps over the file it wrote.
    if (movie && screenshotCounter < 9999)
        ++screenshotCounter;
    if (screenshotCounter < 9999) {
        if (!movie) {
            std::string message = "Writing screenshot to " + name;
            std::cout << message << std::endl;
            consolePrint(message);
        }
        // A missing "screenshots" folder or a full disk loses the picture: say so.
        if (!ilSave(IL_PNG, name.c_str()) && !(movie && movieFailureTold)) {
            std::string message = "Could not write " + name + " (is there a screenshots folder?)";
            std::cout << message << std::endl;
            consolePrint(message);
            // Only a recording silences its later failures; saving is still tried for every frame.
            movieFailureTold = movie;
        }
    } else if (!movie || !movieFailureTold) {
        // A recording that runs out of numbers is told once, not at every frame.
        std::string message = "Screenshots dir is full, copy the pictures elsewhere and try again";
        std::cout << message << std::endl;
        consolePrint(message);
        movieFailureTold = movie;
    }
    ilDeleteImages(1, &image);
}

void Renderer::grabScreenImage()
{
    // At most one grabbed picture is held, so an unsaved earlier one is dropped first.
    if (grabbedImage != -1) {
        ILuint old = static_cast<ILuint>(grabbedImage);
        ilDeleteImages(1, &old);
        grabbedImage = -1;
    }
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // The handle is kept only after a successful grab, so -1 reliably tells saveImageScaled that
    // there is nothing to save.
    if (ilutGLScreen())
        grabbedImage = static_cast<int>(image);
    else
        ilDeleteImages(1, &image);
}

bool Renderer::saveImageScaled(const std::string& path, int w, int h)
{
    // The file is about to change, so its cached texture is dropped and the next bind loads the
    // new picture. This happens even when no picture has been grabbed.
    releaseTexture(path);
    if (grabbedImage == -1)
        return false;
    ILuint image = static_cast<ILuint>(grabbedImage);
    ilBindImage(image);
    iluImageParameter(ILU_FILTER, ILU_BILINEAR);
    // Scaling and contrast change the grabbed image itself. It is therefore used up here, written
    // or not, and a second call returns false until grabScreenImage runs again.
    iluScale(w, h, 1);
    iluContrast(1.1f);
    const bool written = ilSave(IL_PNG, path.c_str()) == IL_TRUE;
    ilDeleteImages(1, &image);
    grabbedImage = -1;
    return written;
}

void Renderer::dumpTextures(std::ostream& out)
{
    textureManager.dump(out);
    out << "Blur Texture ID: " << blurTexture << std::endl;
}

std::vector<Dimension*>& Renderer::videoModes()
{
    return modes;
}

// Takes the six planes from the matrices GL holds at this moment, so it has to run after the
// camera is set. Multiplying in the modelview matrix gives planes in the coordinates used before
// that matrix, ready to test against world positions.
void Renderer::updateFrustumPlanes()
{
    GLfloat projection[16];
    GLfloat modelview[16];
    GLfloat clip[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // GL's own stack does the multiplication: projection times modelview is built in a pushed
    // matrix, read back and popped, and the caller's matrix mode is restored.
    glLoadMatrixf(projection);
    glMultMatrixf(modelview);
    glGetFloatv(GL_MODELVIEW_MATRIX, clip);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(mode));

    // GL stores matrices column by column, so row 3, column 0 is clip[3] and row 0, column 3 is
    // clip[12].
    auto row = [&clip](int r, int c) { return clip[c * 4 + r]; };
    // Planes as row 3 plus or minus another row, in the frustum's plane order.
    static const int other[Frustum::PLANE_COUNT] = {1, 1, 0, 0, 2, 2};
    // A point is inside while its clip x, y and z lie between -w and w. The top plane is thus w -
    // y >= 0, row 3 minus row 1, and the left one w + x >= 0, row 3 plus row 0.
    static const float sign[Frustum::PLANE_COUNT] = {-1, 1, 1, -1, 1, -1};
    for (int i = 0; i < Frustum::PLANE_COUNT; ++i) {
        float a = row(3, 0) + sign[i] * row(other[i], 0);
        float b = row(3, 1) + sign[i] * row(other[i], 1);
        float c = row(3, 2) + sign[i] * row(other[i], 2);
        float d = row(3, 3) + sign[i] * row(other[i], 3);
        // Dividing by the normal's length makes the distances true lengths, so they can be
        // compared with a radius. A zero normal is skipped, and that plane keeps its former
        // values.
        float length = std::sqrt(a * a + b * b + c * c);
        if (length == 0)
            continue;
        Plane* plane = viewFrustum.planes[i];
        plane->normal.setXYZ(a / length, b / length, c / length);
        // a x + b y + c z + d >= 0 inside; Plane measures normal . p - distance.
        plane->distance = -d / length;
    }
}

void Renderer::createRenderTexture(unsigned* id, int w, int h)
{
    // The capture's viewport and copy use this stored size, so it has to change together with the
    // texture.
    blurWidth = w;
    blurHeight = h;
    // Four zero bytes per pixel, 262,144 for 256 x 256, so the texture is black and transparent
    // until the first capture.
    std::vector<unsigned char> blank(static_cast<std::size_t>(w) * h * 4, 0);
    glGenTextures(1, id);
    glBindTexture(GL_TEXTURE_2D, *id);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, blank.data());
    // GL's default minifying filter expects mipmaps; this texture has none and would count as
    // incomplete, so a plain filter has to be set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void Renderer::createBlurTexture(int w, int h)
{
    // The old name would otherwise leak at every reset.
    if (blurTexture != 0) {
        glDeleteTextures(1, &blurTexture);
        blurTexture = 0;
    }
    createRenderTexture(&blurTexture, w, h);
}

void Renderer::emitScreenQuad(float w, float h, float dx, float dy)
{
    // t runs from 0 at the top to -1 at the bottom. The texture keeps GL's default repeat mode, in
    // which -1 to 0 shows the same as 0 to 1, so the picture stands upright. dx and dy shift the
    // whole quad in pixels.
    glTexCoord2f(0, 0);
    glVertex2f(dx, h + dy);
    glTexCoord2f(0, -1);
    glVertex2f(dx, dy);
    glTexCoord2f(1, -1);
    glVertex2f(w + dx, dy);
    glTexCoord2f(1, 0);
    glVertex2f(w + dx, h + dy);
}
