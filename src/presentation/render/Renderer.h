/*
 * Puts the game's drawing behind the IRenderer interface in one class that holds the window,
 * camera, texture and blur state between calls. Images are named by file path; the TextureManager
 * member turns a path into a GL texture name, reading the disk on first use and its cache
 * afterwards. Blending, scissor, matrices and the bound texture are GL state that lasts from one
 * call to the next, so what a draw shows depends on the calls before it. Textures need a GL
 * context, so the window has to be open before the first one is loaded.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/util/BasicTimer.h"
#include "core/util/Vector.h"
#include "presentation/render/Frustum.h"
#include "presentation/render/IRenderer.h"
#include "presentation/render/TextureManager.h"

// These types appear here only through pointers, so declaring them is enough and this header needs
// no SDL include of its own.
class GameVar;
struct SDL_Surface;
struct SDL_Rect;
struct SDL_PixelFormat;

// IRenderer on SDL 1.2 (window) and OpenGL 1.1 + GLU (drawing), immediate mode.
// Constructing it touches neither SDL nor GL; the window opens in init().
class Renderer : public IRenderer {
public:
    // Stand-ins for SDL_SetVideoMode and SDL_ListModes, so tests can refuse modes.
    using ModeRequest = std::function<SDL_Surface*(int width, int height, int bpp, std::uint32_t flags)>;
    using ModeListQuery = std::function<SDL_Rect**(SDL_PixelFormat* format, std::uint32_t flags)>;

    Renderer();
    // The textureManager member is destroyed after this body and deletes its cached GL textures,
    // so the GL context must still exist then if anything is cached.
    ~Renderer() override;
    // The texture cache holds raw Texture pointers and deletes them with their GL names; two
    // renderers sharing them would delete each one twice.
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False also when not even the 640 x 480 window could be had: there is no GL context then.
    bool setVideoMode(int width, int height, bool fullscreen) override;
    bool init() override;
    bool postInit() override;
    bool beginFrame() override;
    bool endFrame() override;
    void begin2D() override;
    void end2D() override;

    void enableBlend(bool on) override;
    void blendAdditive() override;
    void blendAlpha() override;
    void enableTexturing(bool on) override;

    // TextureManager::bind() uses clamp only when it has to load the path. A cached texture keeps
    // the wrap mode of its first load until it is released.
    void bindTexture(const std::string& path, bool clamp) override;
    void bindTextureNoClamp(const std::string& path) override;
    void bindTextureId(int glId) override;
    void bindTextureQuiet(const std::string& path) override;
    // TextureManager::id() looks only in the cache: a path not loaded yet gives -1 and is not read
    // from disk.
    int textureId(const std::string& path) override;
    // TextureManager::release() also forgets a failed load. Without that, a file put right on disk
    // would not be tried again.
    void releaseTexture(const std::string& path) override;
    void resetTextures() override;

    void colour3ub(unsigned char r, unsigned char g, unsigned char b) override;
    void colour4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a) override;
    void colour(const RGBAColour& c) override;

    void drawTexturedQuad(float x, float y, float z, float w, float h) override;
    void drawQuad(const Quad& quad) override;
    void drawTextureRegion(float x, float y, float z, float w, float h) override;
    void drawCentredQuad(float cx, float cy, float z, float halfW, float halfH, bool beginEnd) override;
    void drawCentredQuads(const CentredQuad* quads, int count) override;
    void drawImage(float x, float y, float z, float w, float h, const std::string& path, bool additive,
                   bool clamp) override;
    void drawImageSimple(float x, float y, float z, float w, float h, const std::string& path) override;
    void drawSprite(float cx, float cy, float z, float w, float h, const std::string& path) override;
    void drawFan(int n, const std::vector<Vertex*>& points) override;
    void drawColouredFan(int n, const std::vector<Vertex*>& points,
                         const std::vector<RGBAColour*>& colours) override;
    void drawQuadListLines(const std::vector<Quad*>& quads) override;
    void drawLine2D(float x1, float y1, float x2, float y2, unsigned char r, unsigned char g, unsigned char b,
                    unsigned char a) override;
    void drawLine2DWidth(float x1, float y1, float x2, float y2, float width) override;
    void drawQuadLines(const Quad& quad) override;

    void enableScissor(bool on) override;
    void setScissorF(float x, float y, float w, float h) override;
    void setScissor(int x, int y, int w, int h) override;

    Vector unprojectMid(double x, double y) override;
    Vector unproject(double x, double y, double depth) override;
    Vector zeroVector(double x, double y, double z) override;

    void drawFps() override;

    void translateCamera(float x, float y, float z) override;
    void setCamera(float x, float y, float z) override;
    Vector* cameraPosition() override;

    // The 8 is not enforced by the compiler, since an array parameter is a plain pointer; the
    // caller must supply room for eight floats.
    void beamQuad(float out[8], const Vector& a, const Vector& b, float halfWidth) override;
    void drawBeam(const Vector& a, const Vector& b, float z, float halfWidth, bool beginEnd, bool flip) override;
    void drawBeamSimple(const Vector& a, const Vector& b, float z, float halfWidth, bool beginEnd) override;
    void drawTiledBeam(const Vector& a, const Vector& b, float z, float halfWidth, float tileLength, bool beginEnd,
                       bool flip) override;
    void drawTiledBeamSimple(const Vector& a, const Vector& b, float z, float halfWidth, float tileLength,
                             bool beginEnd) override;

    void drawBody(Body* body) override;
    void drawBodyFlat(Body* body) override;

    FontRenderer* fontRenderer() override;
    void setFontRenderer(FontRenderer* fonts) override;

    bool isFullscreen() override;
    void setFullscreenFlag(bool fullscreen) override;
    int width() override;
    int height() override;
    int screenWidth() override;
    int screenHeight() override;

    void pushMatrix() override;
    void popMatrix() override;

    Frustum* frustum() override;

    void setBlurDirection(const Vector& direction) override;
    void beginBlurCapture() override;
    void endBlurCapture() override;
    void drawBloom() override;
    bool throttle125(float timeMs) override;
    bool isCapturing() override;
    void takeScreenshot() override;
    void takePicture(bool movieFrame) override;
    void grabScreenImage() override;
    bool saveImageScaled(const std::string& path, int w, int h) override;

    void dumpTextures(std::ostream& out) override;

    std::vector<Dimension*>& videoModes() override;

    // The view planes straight from the projection and model-view matrices (unused by the frame cycle).
    virtual void updateFrustumPlanes();
    virtual void createRenderTexture(unsigned* id, int w, int h);
    virtual void createBlurTexture(int w, int h);
    // One window-sized quad offset by (dx, dy), inside a glBegin(GL_QUADS) the caller opened.
    virtual void emitScreenQuad(float w, float h, float dx, float dy);

    bool inMode2D() const { return in2D; }
    int framesPerSecond() const { return fps; }
    int framesSinceRestart() const { return framesCounted; }
    // Points at the member array of eight floats, not a copy, so later changes show through it and
    // it dies with the renderer.
    const float* beamCornerValues() const { return beamCorners; }
    // Binding or loading directly through the manager changes GL's bound texture but not
    // currentTextureId or currentTexturePath, which belong to the renderer.
    TextureManager& textures() { return textureManager; }
    int currentTexture() const { return currentTextureId; }
    const std::string& currentTexturePathName() const { return currentTexturePath; }
    unsigned blurTextureName() const { return blurTexture; }

    // A replacement must be callable, as calling an empty std::function throws. On some platforms
    // a mode change in SDL 1.2 loses the GL context and every texture name with it.
    ModeRequest requestMode;
    ModeListQuery listModes;

protected:
    TextureManager textureManager;
    FontRenderer* fonts;
    std::string currentTexturePath;
    BasicTimer fpsTimer;

    GameVar* showfps;
    GameVar* rbodystring;
    GameVar* bloomblurpixels;
    GameVar* vidwidth;
    GameVar* vidheight;
    GameVar* drawbodies;
    GameVar* vsync;
    GameVar* drawoutlines;
    GameVar* cachetextureids;
    GameVar* movierecord;

    Vector camera;
    Vector lookAt;
    Vector up;

    float beamCorners[8];

    bool fullscreen;
    bool in2D;
    int fps;
    int framesCounted;
    int windowWidth;
    int windowHeight;

    // Held by value, which is why Frustum.h is included instead of the class being declared above.
    Frustum viewFrustum;

    unsigned blurTexture;
    int blurWidth;
    int blurHeight;
    bool capturing;
    Vector blurDirection;
    int ringIndex;
    int bloomMode;
    float nextThrottleTime;
    // Eight GL texture names, so an index into them must stay within 0 to 7.
    unsigned ringTextures[8];

    int screenshotCounter;
    // A recording into a missing folder fails at every frame; it is told once per recording.
    bool movieFailureTold = false;
    // Signed although GL names are not: TextureManager::bind() returns -1 when neither the wanted
    // image nor the fallback loads.
    int currentTextureId;
    int grabbedImage;

    // Clearing or erasing drops only the pointers; the Dimension objects have to be deleted
    // separately.
    std::vector<Dimension*> modes;

private:
    void drawBodyLabel(Body* body, float z, bool shadowed);

    // Vertex arrays of drawCentredQuads, kept between calls so a frame allocates nothing.
    std::vector<float> batchVertices;
    // Growing a vector can move its storage, so array pointers for GL must be taken after filling.
    std::vector<float> batchTexCoords;
    std::vector<unsigned char> batchColours;
};
