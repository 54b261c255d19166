/*
 * Draws one shared string at the position of each live particle, using the renderer's common font
 * object. Drawing sets blend and texturing once, switches snap, scale and font for the loop, and
 * hands the previous font and scale back at the end. A refill emits a single particle, so one
 * refill adds one copy of the text.
 */
#include "presentation/fx/TextParticleSystem.h"

#include "presentation/fx/Particle.h"
#include "presentation/fx/ParticleKindDrawing.h"
#include "presentation/render/Font.h"
#include "presentation/render/IRenderer.h"
#include "presentation/render/ImageFontRenderer.h"

TextParticleSystem::TextParticleSystem(IRenderer* renderer)
    : ParticleSystem(renderer), text("debug"), font("vera"), fontSize(18), shadow(true), scale(1)
{
    flowDisabled = true;
    refillWhenEmpty = true;
}

TextParticleSystem::~TextParticleSystem() = default;

void TextParticleSystem::refill(const Vector& from, const Vector& to)
{
    emit(from, to, 1);
}

void TextParticleSystem::draw()
{
    if (!renderer)
        return;
    FontRenderer* fonts = renderer->fontRenderer();
    if (!fonts)
        return;
    renderer->enableBlend(true);
    renderer->enableTexturing(true);
    applyParticleBlend(renderer, params);

    // Snapping would cut positions to whole pixels and make slowly drifting text jerk.
    fonts->setPixelSnap(false);
    float keptScale = fonts->scale();
    fonts->setScale(scale);
    // Measured in the font selected so far, as the centring has always been.
    const float w = fonts->textWidth(text);
    const float h = fonts->textHeight(text);
    // The caller's font comes back afterwards: whatever draws text next (the HUD, the
    // console) must not find it switched, nor this text's centring change from frame to frame.
    const Font* keptFont = nullptr;
    if (ImageFontRenderer* images = dynamic_cast<ImageFontRenderer*>(fonts))
        keptFont = images->currentFont();
    const std::string keptName = keptFont ? keptFont->name : std::string();
    const int keptSize = keptFont ? keptFont->size : 0;
    fonts->selectFont(font, fontSize);
    for (int i = 0; i < aliveCount; ++i) {
        const Particle& p = *pool[i];
        const float x = p.position.x;
        const float y = p.position.y;
        const float z = p.position.z + 0.2f;
        applyParticleColour(renderer, p);
        if (shadow) {
            // The shadow takes the particle's own alpha, so text and shadow fade together.
            renderer->colour4ub(0, 0, 0, colourChannelByte(p.colour.a));
            // With w 40 and h 16, a particle at (100, 50) puts the text at (80, 42) and its shadow
            // at (81, 41).
            fonts->drawText3D(x - w * 0.5f + 1, y - h * 0.5f - 1, z, text);
            // The shadow pass left black as the current colour, so the particle's colour has to be
            // set again.
            applyParticleColour(renderer, p);
            fonts->drawText3D(x - w * 0.5f, y - h * 0.5f, z, text);
        } else {
            fonts->drawText3D(x, y, z, text);
        }
    }
    if (keptFont)
        fonts->selectFont(keptName, keptSize);
    fonts->setPixelSnap(true);
    fonts->setScale(keptScale);
}
