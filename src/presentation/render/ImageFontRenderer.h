#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "presentation/render/Font.h"
#include "presentation/render/FontRenderer.h"

// Draws text with the "vera" bitmap fonts (sizes 12, 14, 18, 24) from "data/fonts/".
class ImageFontRenderer : public FontRenderer {
public:
    ImageFontRenderer() = default;
    ~ImageFontRenderer() override;

    // Re-reads the four fonts, selects "vera" 14 and binds the font images through the
    // renderer (call again after the texture cache was reset). False when a font file
    // failed to load; the fonts that did load stay usable.
    bool init() override;
    void clearFonts() override;
    void setRenderer(IRenderer* renderer) override;
    // Exact, case-sensitive name and size; the current font stays when none matches.
    void selectFont(const std::string& name, int size) override;
    void drawText3D(float x, float y, float z, const std::string& text) override;
    void drawShadowText3D(float x, float y, float z, const std::string& text) override;
    // Sum over the drawable characters of letter spacing + max(xadvance, width); 16 without
    // a current font. Scale and pixel snap are not applied.
    float textWidth(const std::string& text) override;
    float textHeight(const std::string& text) override;
    float centredX(float x, float width, const std::string& text) override;
    float centredY(float y, float height, const std::string& text) override;

    // Loads "data/fonts/" + file and appends it under that name and size.
    virtual bool addFont(const std::string& file, const std::string& name, int size);

    Font* currentFont() const { return current; }
    const std::vector<Font*>& fontList() const { return fonts; }
    float letterSpacing() const { return spacing; }

private:
    void reportMissingGlyph(int code);

    std::vector<Font*> fonts;
    // Font image path (native separators) to GL name, filled by init.
    std::map<std::string, int> imageIds;
    Font* current = nullptr;
    float spacing = 1.0f;
    // Character codes already reported as missing, so a text drawn every frame reports once.
    std::set<int> reportedMissing;
};
