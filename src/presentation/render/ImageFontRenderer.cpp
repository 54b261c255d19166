/*
 * Loads bitmap fonts and draws text as one textured quad per glyph. init fills the font list,
 * binds each font image through the renderer and copies the resulting GL names into the glyph
 * descriptors, so drawText3D can bind by number without a path lookup. The current font is a plain
 * pointer into that owned list, so clearFonts resets both together. Drawing, measuring and
 * centring share the current font, so select it before placing text.
 */
#include "presentation/render/ImageFontRenderer.h"

#include <GL/gl.h>
#include <cmath>
#include <algorithm>
#include <iostream>

#include "core/resources/FileOps.h"
#include "presentation/render/IRenderer.h"
#include "presentation/render/TextureManager.h"

namespace {

// Like a cast through int, without its overflow for text placed far off screen.
float truncated(float value) {
    return std::trunc(value);
}

}  // namespace

ImageFontRenderer::~ImageFontRenderer() {
    clearFonts();
}

bool ImageFontRenderer::init() {
    clearFonts();
    bool ok = addFont("vera_12.xml", "vera", 12);
    // addFont stands left of && so that it runs even after an earlier font failed; with the
    // operands swapped, one failure would skip the rest.
    ok = addFont("verabd_14.xml", "vera", 14) && ok;
    ok = addFont("verabd_18.xml", "vera", 18) && ok;
    ok = addFont("verabd_24.xml", "vera", 24) && ok;
    // clearFonts left no current font, so if this one failed to load, text stays undrawn until
    // another selectFont matches.
    selectFont("vera", 14);

    // The fonts that did load get their images even when another failed, so they draw.
    if (renderer) {
        for (Font* font : fonts) {
            for (const std::string& image : font->imageFiles()) {
                std::string path = toNativePath("data/fonts/" + image);
                renderer->bindTextureNoClamp(path);
                int id = renderer->textureId(path);
                // A missing image is not cached; its glyphs use the fallback picture that
                // the bind just put in its place.
                if (id < 0) id = renderer->textureId(toNativePath(TextureManager::fallbackPath));
                imageIds[path] = id < 0 ? 0 : id;
            }
        }
    }
    for (Font* font : fonts) {
        for (int code = 0; code < 256; ++code) {
            CharacterDescriptor* glyph = font->descriptor(code);
            if (!glyph) continue;
            // The key has to be built exactly as in the loop above, or the glyph gets name 0.
            auto it = imageIds.find(toNativePath("data/fonts/" + glyph->image));
            glyph->textureId = it == imageIds.end() ? 0 : it->second;
        }
    }
    if (!ok) return false;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}

void ImageFontRenderer::clearFonts() {
    for (Font* font : fonts) delete font;
    fonts.clear();
    current = nullptr;
}

void ImageFontRenderer::setRenderer(IRenderer* r) {
    FontRenderer::setRenderer(r);
}

void ImageFontRenderer::selectFont(const std::string& name, int size) {
    if (current && current->size == size && current->name == name) return;
    for (Font* font : fonts) {
        // The loop runs on after a match, so of two fonts with equal name and size the later one
        // wins.
        if (font->size == size && font->name == name) current = font;
    }
}

void ImageFontRenderer::reportMissingGlyph(int code) {
    // insert reports false in second for a code already in the set.
    if (!reportedMissing.insert(code).second) return;
    std::cout << "NULL CHARACTER DESCRIPTOR" << std::endl;
}

void ImageFontRenderer::drawText3D(float x, float y, float z, const std::string& text) {
    if (!current) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    float pen = pixelSnap ? truncated(x) : x;
    float baseY = pixelSnap ? truncated(y) : y;
    for (char byte : text) {
        // Bytes above 127 come out negative and have no glyph.
        int code = static_cast<signed char>(byte);
        CharacterDescriptor* glyph = current->descriptor(code);
        if (!glyph) {
            reportMissingGlyph(code);
            continue;
        }
        float w = glyph->width * textScale;
        float h = glyph->height * textScale;
        float top = glyph->top * textScale;
        float adv = glyph->xadvance * textScale;
        // y is the baseline: with height 10, top 8 and baseY 100 the quad reaches from 98 to 108,
        // two units hanging below the line.
        float bottom = baseY - (h - top);
        if (renderer) renderer->bindTextureId(glyph->textureId);
        glBegin(GL_QUADS);
        glTexCoord2f(glyph->s, glyph->t);
        glVertex3f(pen, bottom + h, z);
        glTexCoord2f(glyph->s2, glyph->t);
        glVertex3f(pen + w, bottom + h, z);
        glTexCoord2f(glyph->s2, glyph->t2);
        glVertex3f(pen + w, bottom, z);
        glTexCoord2f(glyph->s, glyph->t2);
        glVertex3f(pen, bottom, z);
        glEnd();
        // A glyph wider than its advance still gets its full width. Advance 7.5, width 6 and
        // spacing 1 move the pen by 8.5, or by 8 with pixel snap.
        float step = std::max(adv, w) + spacing;
        pen += pixelSnap ? truncated(step) : step;
    }
}

void ImageFontRenderer::drawShadowText3D(float x, float y, float z, const std::string& text) {
    // Full white: the colour calls take bytes, so white is 255, not 1.
    if (renderer) renderer->colour3ub(0, 0, 0);
    // The black copy goes first, one unit right and down, so that the white text covers it.
    drawText3D(x + 1.0f, y - 1.0f, z, text);
    if (renderer) renderer->colour3ub(255, 255, 255);
    drawText3D(x, y, z, text);
}

float ImageFontRenderer::textWidth(const std::string& text) {
    if (!current) return 16.0f;
    float total = 0.0f;
    for (char byte : text) {
        CharacterDescriptor* glyph = current->descriptor(static_cast<signed char>(byte));
        // Spacing follows the last character too: two glyphs 7 wide with spacing 1 measure 16.
        if (glyph) total += spacing + std::max(glyph->xadvance, static_cast<float>(glyph->width));
    }
    return total;
}

float ImageFontRenderer::textHeight(const std::string& text) {
    return current ? static_cast<float>(current->size) : 16.0f;
}

float ImageFontRenderer::centredX(float x, float width, const std::string& text) {
    return x + width * 0.5f - textWidth(text) * 0.5f;
}

float ImageFontRenderer::centredY(float y, float height, const std::string& text) {
    // y is the box's top edge: y 300, height 40 and size 14 give the baseline 273.
    return y - height * 0.5f - textHeight(text) * 0.5f;
}

bool ImageFontRenderer::addFont(const std::string& file, const std::string& name, int size) {
    Font* font = new Font();
    // The list takes ownership only of a font that loaded; a failed one is deleted here.
    if (!font->load(file)) {
        delete font;
        return false;
    }
    font->name = name;
    font->size = size;
    fonts.push_back(font);
    return true;
}
