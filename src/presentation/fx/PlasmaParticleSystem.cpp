/*
 * Draws each alive particle as a textured quad from its position to its beam end, with
 * immediate-mode OpenGL. Flow is off, so particles come from the initial burst and from refill,
 * which adds one. All beams share one set of texture coordinates: emitInitialBurst sets it,
 * updateParticleHook moves it and draw reads it.
 */
#include "presentation/fx/PlasmaParticleSystem.h"

#include <GL/gl.h>

#include <cmath>

#include "presentation/fx/Particle.h"
#include "presentation/fx/ParticleKindDrawing.h"
#include "presentation/render/IRenderer.h"

PlasmaParticleSystem::PlasmaParticleSystem(IRenderer* renderer)
    : ParticleSystem(renderer), imageId2(0), imageId3(0), imageId4(0), beamCorners(), beamTexCoords()
{
    flowDisabled = true;
    refillWhenEmpty = true;
    // Works without a renderer too: bindImage then returns 0 for all three ids.
    bindExtraImages();
}

PlasmaParticleSystem::~PlasmaParticleSystem() = default;

void PlasmaParticleSystem::bindExtraImages()
{
    imageId2 = bindImage(renderer, "data/particles/plasma2.png");
    imageId3 = bindImage(renderer, "data/particles/plasma3.png");
    imageId4 = bindImage(renderer, "data/particles/plasma4.png");
}

void PlasmaParticleSystem::onParticleSpawned(Particle* particle)
{
    particle->variant = 1;
    // An immortal beam would keep the pool from ever emptying, and the refill on empty would not
    // come.
    particle->immortal = false;
    particle->scrollSpeed.setWH(0, 1);
}

void PlasmaParticleSystem::emitInitialBurst()
{
    ParticleSystem::emitInitialBurst();
    // Four (s, t) pairs around the quad: (0,0), (1,0), (1,1), (0,1). Writing them again also drops
    // any scrolling so far.
    static const float corners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int i = 0; i < 8; ++i)
        beamTexCoords[i] = corners[i];
}

bool PlasmaParticleSystem::updateParticleHook(float dt, Particle* particle)
{
    float u = particle->scrollSpeed.width * clock;
    float v = particle->scrollSpeed.height * clock;
    // Subtracting the floor keeps the shift from 0 to below 1: at speed 1 and clock 2.25, v is
    // 2.25 and dv 0.25. All four corners get the same shift, so the image slides without
    // stretching.
    float du = u - std::floor(u);
    float dv = v - std::floor(v);
    for (int k = 0; k < 4; ++k) {
        beamTexCoords[2 * k] += du;
        beamTexCoords[2 * k + 1] += dv;
    }
    return true;
}

void PlasmaParticleSystem::refill(const Vector& from, const Vector& to)
{
    emit(from, to, 1);
}

void PlasmaParticleSystem::draw()
{
    if (!renderer)
        return;
    applyParticleBlend(renderer, params);
    for (int i = 0; i < aliveCount; ++i) {
        Particle* p = pool[i];
        Vector end;
        if (!flatBeamEnd(*p, end))
            continue;
        switch (p->variant) {
        case 1:
            renderer->bindTextureId(textureId);
            break;
        case 2:
            renderer->bindTextureId(imageId2);
            break;
        case 3:
            renderer->bindTextureId(imageId3);
            break;
        default:
            renderer->bindTextureId(imageId4);
            break;
        }
        applyParticleColour(renderer, *p);
        // Fills beamCorners for this particle, so it must run before the vertices are sent.
        // Textures cannot be bound between glBegin and glEnd, hence one quad per begin and end.
        renderer->beamQuad(beamCorners, p->position, end, halfWidth);
        glBegin(GL_QUADS);
        for (int k = 0; k < 4; ++k) {
            glTexCoord2f(beamTexCoords[2 * k], beamTexCoords[2 * k + 1]);
            glVertex3f(beamCorners[2 * k], beamCorners[2 * k + 1], p->position.z);
        }
        glEnd();
    }
}

void PlasmaParticleSystem::reloadTexture(IRenderer* target)
{
    ParticleSystem::reloadTexture(target);
    bindExtraImages();
}
