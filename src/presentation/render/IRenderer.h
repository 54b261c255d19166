#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "core/util/Vector.h"

class Body;
class Dimension;
class FontRenderer;
class Frustum;
class Quad;
class RGBAColour;
class Vertex;

// One sprite of a batch for IRenderer::drawCentredQuads: its centre, half sizes and colour.
struct CentredQuad {
    float x, y, z;
    float halfWidth, halfHeight;
    unsigned char r, g, b, a;
};

// The one drawing interface. Colours are 0..255 per channel; 2-D coordinates are window
// pixels with the origin at the bottom-left and y upwards. Every GL state change an
// operation makes stays in force after it.
class IRenderer {
public:
    virtual ~IRenderer() {}

    // Window and frame cycle.
    virtual bool setVideoMode(int width, int height, bool fullscreen) = 0;
    virtual bool init() = 0;
    virtual bool postInit() = 0;
    virtual bool beginFrame() = 0;
    virtual bool endFrame() = 0;
    // Each is a no-op in the wrong state, so they nest safely.
    virtual void begin2D() = 0;
    virtual void end2D() = 0;

    virtual void enableBlend(bool on) = 0;
    virtual void blendAdditive() = 0;
    virtual void blendAlpha() = 0;
    virtual void enableTexturing(bool on) = 0;

    // Textures by path, loaded on first use; a path that cannot be loaded binds the fallback image.
    virtual void bindTexture(const std::string& path, bool clamp) = 0;
    virtual void bindTextureNoClamp(const std::string& path) = 0;
    virtual void bindTextureId(int glId) = 0;
    // Binds without touching the texturing state or the current path.
    virtual void bindTextureQuiet(const std::string& path) = 0;
    // -1 when the path is not cached; never loads.
    virtual int textureId(const std::string& path) = 0;
    virtual void releaseTexture(const std::string& path) = 0;
    virtual void resetTextures() = 0;

    virtual void colour3ub(unsigned char r, unsigned char g, unsigned char b) = 0;
    virtual void colour4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a) = 0;
    // Float channels truncated to bytes, keeping the low eight bits (300 gives 44).
    virtual void colour(const RGBAColour& c) = 0;

    // (x, y) is the top-left corner.
    virtual void drawTexturedQuad(float x, float y, float z, float w, float h) = 0;
    virtual void drawQuad(const Quad& quad) = 0;
    // A pixel rectangle of the current texture; (x, y) is its top-left corner.
    virtual void drawTextureRegion(float x, float y, float z, float w, float h) = 0;
    // beginEnd false lets callers batch many quads in one glBegin/glEnd.
    virtual void drawCentredQuad(float cx, float cy, float z, float halfW, float halfH, bool beginEnd) = 0;
    // Many coloured quads of the bound image at once, as drawCentredQuad would draw them one by
    // one; a renderer that can batch them overrides this. Leaves the last quad's colour current.
    virtual void drawCentredQuads(const CentredQuad* quads, int count)
    {
        for (int i = 0; i < count; ++i) {
            const CentredQuad& q = quads[i];
            colour4ub(q.r, q.g, q.b, q.a);
            drawCentredQuad(q.x, q.y, q.z, q.halfWidth, q.halfHeight, true);
        }
    }
    virtual void drawImage(float x, float y, float z, float w, float h, const std::string& path, bool additive,
                           bool clamp) = 0;
    virtual void drawImageSimple(float x, float y, float z, float w, float h, const std::string& path) = 0;
    virtual void drawSprite(float cx, float cy, float z, float w, float h, const std::string& path) = 0;
    virtual void drawFan(int n, const std::vector<Vertex*>& points) = 0;
    virtual void drawColouredFan(int n, const std::vector<Vertex*>& points,
                                 const std::vector<RGBAColour*>& colours) = 0;
    virtual void drawQuadListLines(const std::vector<Quad*>& quads) = 0;
    virtual void drawLine2D(float x1, float y1, float x2, float y2, unsigned char r, unsigned char g,
                            unsigned char b, unsigned char a) = 0;
    virtual void drawLine2DWidth(float x1, float y1, float x2, float y2, float width) = 0;
    virtual void drawQuadLines(const Quad& quad) = 0;

    virtual void enableScissor(bool on) = 0;
    virtual void setScissorF(float x, float y, float w, float h) = 0;
    virtual void setScissor(int x, int y, int w, int h) = 0;

    // Window points with the origin at the top-left, as SDL reports the mouse.
    virtual Vector unprojectMid(double x, double y) = 0;
    // (0, 0, -512) for a point outside the viewport.
    virtual Vector unproject(double x, double y, double depth) = 0;
    virtual Vector zeroVector(double x, double y, double z) = 0;

    virtual void drawFps() = 0;

    virtual void translateCamera(float x, float y, float z) = 0;
    virtual void setCamera(float x, float y, float z) = 0;
    virtual Vector* cameraPosition() = 0;

    // Corners a - p, a + p, b + p, b - p as (x, y) pairs, p across the segment.
    virtual void beamQuad(float out[8], const Vector& a, const Vector& b, float halfWidth) = 0;
    virtual void drawBeam(const Vector& a, const Vector& b, float z, float halfWidth, bool beginEnd,
                          bool flip) = 0;
    virtual void drawBeamSimple(const Vector& a, const Vector& b, float z, float halfWidth, bool beginEnd) = 0;
    virtual void drawTiledBeam(const Vector& a, const Vector& b, float z, float halfWidth, float tileLength,
                               bool beginEnd, bool flip) = 0;
    virtual void drawTiledBeamSimple(const Vector& a, const Vector& b, float z, float halfWidth,
                                     float tileLength, bool beginEnd) = 0;

    virtual void drawBody(Body* body) = 0;
    virtual void drawBodyFlat(Body* body) = 0;

    virtual FontRenderer* fontRenderer() = 0;
    // Takes ownership.
    virtual void setFontRenderer(FontRenderer* fonts) = 0;

    virtual bool isFullscreen() = 0;
    // Only the flag; the mode is not changed.
    virtual void setFullscreenFlag(bool fullscreen) = 0;
    virtual int width() = 0;
    virtual int height() = 0;
    virtual int screenWidth() = 0;
    virtual int screenHeight() = 0;

    virtual void pushMatrix() = 0;
    virtual void popMatrix() = 0;

    virtual Frustum* frustum() = 0;

    // Bloom pass, screenshots and the save-game picture.
    virtual void setBlurDirection(const Vector& direction) = 0;
    virtual void beginBlurCapture() = 0;
    virtual void endBlurCapture() = 0;
    virtual void drawBloom() = 0;
    virtual bool throttle125(float timeMs) = 0;
    virtual bool isCapturing() = 0;
    // A movie frame while "movierecord" is above 0, otherwise a screenshot.
    virtual void takeScreenshot() = 0;
    // A screenshot, or a movie frame, whatever "movierecord" holds.
    virtual void takePicture(bool movieFrame) = 0;
    virtual void grabScreenImage() = 0;
    virtual bool saveImageScaled(const std::string& path, int w, int h) = 0;

    virtual void dumpTextures(std::ostream& out) = 0;

    // Full-screen modes, ascending; empty when SDL accepts any size.
    virtual std::vector<Dimension*>& videoModes() = 0;
};
