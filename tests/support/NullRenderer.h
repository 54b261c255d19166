/*
 * Lets code that needs an IRenderer run without a graphics context. Setup and frame calls report
 * success, so callers carry on as if a picture were being made. Setters and draw calls keep
 * nothing, so they do not change what a later query answers; a test changes the public fields
 * instead. Some queries hand out a field's address or a reference to it, so the fake must outlive
 * whoever keeps one.
 */
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "presentation/render/IRenderer.h"

// An IRenderer without a window that draws nothing. Test fakes derive from it and override
// only the calls they record or answer; the public members set what the rest answers.
class NullRenderer : public IRenderer {
public:
    // width() and screenWidth() both answer from this field, and the heights likewise, so window
    // and screen have the same size unless a derived fake overrides one of them.
    int windowWidth = 640;
    int windowHeight = 480;
    // Given for every texture name alike, whatever was bound or released before.
    int textureIdAnswer = -1;
    // Answers unproject only; unprojectMid and zeroVector return (0, 0, 0) regardless.
    Vector unprojectAnswer;
    FontRenderer* fontsToHandOut = nullptr; // not owned
    // Null until a test sets it, so code that asks for the frustum may get null. The fake does not
    // delete it.
    Frustum* view = nullptr;
    // cameraPosition() hands out this object's address, so a write through that pointer stays,
    // while translateCamera and setCamera leave it unchanged.
    Vector camera;
    // Handed out by reference, so a caller can change the list itself. The pointers in it are not
    // deleted here.
    std::vector<Dimension*> modes;

    // Accepts any size without storing it: after setVideoMode(800, 600, false) on a new object,
    // width() still answers 640.
    bool setVideoMode(int, int, bool) override { return true; }
    bool init() override { return true; }
    bool postInit() override { return true; }
    bool beginFrame() override { return true; }
    bool endFrame() override { return true; }
    void begin2D() override {}
    void end2D() override {}

    void enableBlend(bool) override {}
    void blendAdditive() override {}
    void blendAlpha() override {}
    void enableTexturing(bool) override {}

    void bindTexture(const std::string&, bool) override {}
    void bindTextureNoClamp(const std::string&) override {}
    void bindTextureId(int) override {}
    void bindTextureQuiet(const std::string&) override {}
    int textureId(const std::string&) override { return textureIdAnswer; }
    void releaseTexture(const std::string&) override {}
    void resetTextures() override {}

    void colour3ub(unsigned char, unsigned char, unsigned char) override {}
    void colour4ub(unsigned char, unsigned char, unsigned char, unsigned char) override {}
    void colour(const RGBAColour&) override {}

    void drawTexturedQuad(float, float, float, float, float) override {}
    void drawQuad(const Quad&) override {}
    void drawTextureRegion(float, float, float, float, float) override {}
    void drawCentredQuad(float, float, float, float, float, bool) override {}
    void drawImage(float, float, float, float, float, const std::string&, bool, bool) override {}
    void drawImageSimple(float, float, float, float, float, const std::string&) override {}
    void drawSprite(float, float, float, float, float, const std::string&) override {}
    void drawFan(int, const std::vector<Vertex*>&) override {}
    void drawColouredFan(int, const std::vector<Vertex*>&, const std::vector<RGBAColour*>&) override {}
    void drawQuadListLines(const std::vector<Quad*>&) override {}
    void drawLine2D(float, float, float, float, unsigned char, unsigned char, unsigned char, unsigned char) override {}
    void drawLine2DWidth(float, float, float, float, float) override {}
    void drawQuadLines(const Quad&) override {}

    void enableScissor(bool) override {}
    void setScissorF(float, float, float, float) override {}
    void setScissor(int, int, int, int) override {}

    Vector unprojectMid(double, double) override { return Vector(0, 0, 0); }
    Vector unproject(double, double, double) override { return unprojectAnswer; }
    Vector zeroVector(double, double, double) override { return Vector(0, 0, 0); }

    void drawFps() override {}

    void translateCamera(float, float, float) override {}
    void setCamera(float, float, float) override {}
    Vector* cameraPosition() override { return &camera; }

    void beamQuad(float out[8], const Vector&, const Vector&, float) override
    {
        // The caller's array is filled with zeros so that it never reads uninitialised values
        // after the call.
        for (int i = 0; i < 8; ++i)
            out[i] = 0;
    }
    void drawBeam(const Vector&, const Vector&, float, float, bool, bool) override {}
    void drawBeamSimple(const Vector&, const Vector&, float, float, bool) override {}
    void drawTiledBeam(const Vector&, const Vector&, float, float, float, bool, bool) override {}
    void drawTiledBeamSimple(const Vector&, const Vector&, float, float, float, bool) override {}

    void drawBody(Body*) override {}
    void drawBodyFlat(Body*) override {}

    // Null by default; a test of code that draws text has to supply a font renderer if that code
    // uses it.
    FontRenderer* fontRenderer() override { return fontsToHandOut; }
    // Ignored; tests set fontsToHandOut instead.
    void setFontRenderer(FontRenderer*) override {}

    // Stays false even after setFullscreenFlag(true), which is ignored.
    bool isFullscreen() override { return false; }
    void setFullscreenFlag(bool) override {}
    int width() override { return windowWidth; }
    int height() override { return windowHeight; }
    int screenWidth() override { return windowWidth; }
    int screenHeight() override { return windowHeight; }

    void pushMatrix() override {}
    void popMatrix() override {}

    Frustum* frustum() override { return view; }

    void setBlurDirection(const Vector&) override {}
    void beginBlurCapture() override {}
    void endBlurCapture() override {}
    void drawBloom() override {}
    // False for any argument, so whatever a caller does only on true does not happen with this
    // fake.
    bool throttle125(float) override { return false; }
    bool isCapturing() override { return false; }
    void takeScreenshot() override {}
    void takePicture(bool) override {}
    void grabScreenImage() override {}
    // Reports failure, unlike the setup calls, because no image is written.
    bool saveImageScaled(const std::string&, int, int) override { return false; }

    void dumpTextures(std::ostream&) override {}

    std::vector<Dimension*>& videoModes() override { return modes; }
};
