#include "presentation/fx/TextParticleSystem.h"

#include "presentation/fx/Particle.h"
#include "presentation/fx/ParticleKindDrawing.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/IRenderer.h"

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

    fonts->setPixelSnap(false);
    float keptScale = fonts->scale();
    fonts->setScale(scale);
    for (int i = 0; i < aliveCount; ++i) {
        const Particle& p = *pool[i];
        const float x = p.position.x;
        const float y = p.position.y;
        const float z = p.position.z + 0.2f;
        applyParticleColour(renderer, p);
        // Measured in the font selected so far, as the centring has always been.
        float w = fonts->textWidth(text);
        float h = fonts->textHeight(text);
        fonts->selectFont(font, fontSize);
        if (shadow) {
            renderer->colour4ub(0, 0, 0, colourChannelByte(p.colour.a));
            fonts->drawText3D(x - w * 0.5f + 1, y - h * 0.5f - 1, z, text);
            applyParticleColour(renderer, p);
            fonts->drawText3D(x - w * 0.5f, y - h * 0.5f, z, text);
        } else {
            fonts->drawText3D(x, y, z, text);
        }
    }
    fonts->setPixelSnap(true);
    fonts->setScale(keptScale);
}
