/*
 * Draws text as textured squares cut from a single grid image, one per byte of the string. The
 * plain and shadowed calls all end in drawText3D, which needs a renderer to have been set and init
 * to have run so that the grid's texture id is known. Snap and scale are kept between calls and
 * affect all later text.
 */
#include "presentation/render/FontRenderer.h"

#include <GL/gl.h>
#include <cmath>
#include <iostream>

#include "core/resources/FileOps.h"
#include "presentation/render/IRenderer.h"

FontRenderer::FontRenderer() : gridTexturePath(toNativePath("data/fonts/font.tga")) {}

FontRenderer::~FontRenderer() = default;

bool FontRenderer::init() {
    // Set the renderer first: without one the id stays -1, yet init still returns true.
    if (renderer) {
        renderer->bindTextureNoClamp(gridTexturePath);
        gridTextureId = renderer->textureId(gridTexturePath);
    }
    return true;
}

void FontRenderer::clearFonts() {}

void FontRenderer::setRenderer(IRenderer* r) {
    if (!r) std::cout << "NULL RENDERER SET" << std::endl;
    renderer = r;
}

void FontRenderer::selectFont(const std::string& name, int size) {}

void FontRenderer::drawText(float x, float y, const std::string& text) {
    drawText3D(x, y, 0.0f, text);
}

void FontRenderer::drawText3D(float x, float y, float z, const std::string& text) {
    if (!renderer) return;
    // Cells of the 16 x 16 grid run left to right from the image's top row down.
    const float cell = 1.0f / 16.0f;
    const float size = 16.0f * textScale;
    // Blending stays enabled with this function after the call, so a caller that needs another
    // mode must set it again.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    renderer->bindTextureId(gridTextureId);
    // Only the starting point is snapped; with a fractional scale later characters can still fall
    // between pixels.
    float pen = pixelSnap ? std::trunc(x) : x;
    float baseY = pixelSnap ? std::trunc(y) : y;
    // Read as unsigned so that bytes above 127 pick cells in the lower half of the grid instead of
    // giving negative indices.
    for (unsigned char c : text) {
        // 'A' is 65, so column 1 and row 4: s is 0.0625, t is 0.75 and the cell's lower edge is
        // 0.6875.
        float s = (c % 16) * cell;
        float t = 1.0f - (c / 16) * cell;
        glBegin(GL_QUADS);
        glTexCoord2f(s, t);
        glVertex3f(pen, baseY + size, z);
        glTexCoord2f(s + cell, t);
        glVertex3f(pen + size, baseY + size, z);
        glTexCoord2f(s + cell, t - cell);
        glVertex3f(pen + size, baseY, z);
        glTexCoord2f(s, t - cell);
        glVertex3f(pen, baseY, z);
        glEnd();
        pen += size;
    }
}

void FontRenderer::drawShadowText(float x, float y, const std::string& text) {
    drawShadowText3D(x, y, 0.0f, text);
}

void FontRenderer::drawShadowText3D(float x, float y, float z, const std::string& text) {
    if (renderer) renderer->colour3ub(0, 0, 0);
    drawText(x + 1.0f, y - 1.0f, text);
    if (renderer) renderer->colour3ub(255, 255, 255);
    drawText(x, y, text);
}

float FontRenderer::textWidth(const std::string& text) {
    return 16.0f * static_cast<float>(text.size());
}

float FontRenderer::textHeight(const std::string& text) {
    return 16.0f;
}

float FontRenderer::centredX(float x, float width, const std::string& text) {
    // Half the text width is taken off the middle of the box: "abc" is 48 wide, so x 10 and width
    // 100 give 10 + 50 - 24 = 36.
    return x + width * 0.5f - static_cast<float>((16 * static_cast<int>(text.size())) / 2);
}

float FontRenderer::centredY(float y, float height, const std::string& text) {
    return y - height * 0.5f + 8.0f;
}

void FontRenderer::setPixelSnap(bool snap) {
    pixelSnap = snap;
}

void FontRenderer::setScale(float s) {
    textScale = s;
}

float FontRenderer::scale() {
    return textScale;
}
