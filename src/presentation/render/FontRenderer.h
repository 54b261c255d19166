#pragma once
#include <string>

class IRenderer;

// The text interface. This base draws a 16 x 16 grid font from "data/fonts/font.tga";
// ImageFontRenderer is the one in use.
class FontRenderer {
public:
    FontRenderer();
    virtual ~FontRenderer();

    // Binds the grid texture and keeps its id.
    virtual bool init();
    virtual void clearFonts();
    // Not owned. A null renderer is reported and stored anyway.
    virtual void setRenderer(IRenderer* renderer);
    virtual void selectFont(const std::string& name, int size);
    // (x, y) is the pen position on the baseline of the first character.
    virtual void drawText(float x, float y, const std::string& text);
    virtual void drawText3D(float x, float y, float z, const std::string& text);
    // Black copy one pixel right and down, then the text in white (the caller's colour is
    // replaced; use drawText for coloured text).
    virtual void drawShadowText(float x, float y, const std::string& text);
    virtual void drawShadowText3D(float x, float y, float z, const std::string& text);
    virtual float textWidth(const std::string& text);
    virtual float textHeight(const std::string& text);
    virtual float centredX(float x, float width, const std::string& text);
    virtual float centredY(float y, float height, const std::string& text);
    virtual void setPixelSnap(bool snap);
    virtual void setScale(float scale);
    virtual float scale();

protected:
    IRenderer* renderer = nullptr;
    std::string gridTexturePath;
    int gridTextureId = -1;
    bool pixelSnap = true;
    float textScale = 1.0f;
};
