/*
 * Supplies the frame steps for a scene that runs its own loop. beginFrame advances the Game's
 * timer and the scene's own, starts the renderer's frame and handles the waiting events; endFrame
 * finishes that frame and counts it. Events stop the scene only by clearing running, so the loop
 * has to check it.
 */
#include "frontend/menus/Cinematic.h"

#include <SDL/SDL.h>

#include "core/app/Game.h"
#include "core/input/InputManager.h"
#include "frontend/gui/GUIEnvironment.h"
#include "presentation/render/IRenderer.h"

Cinematic::Cinematic() {}

Cinematic::~Cinematic() {}

void Cinematic::beginFrame()
{
    BasicTimer* gameTimer = gameInstance.getTimer();
    gameTimer->last = gameTimer->now;
    gameTimer->now = currentTicks();
    // Tick differences are milliseconds: a frame of 20 adds 0.02 seconds.
    elapsed += (gameTimer->now - gameTimer->last) / 1000.0f;

    timer.last = timer.now;
    timer.now = currentTicks();

    if (IRenderer* r = guiRenderer())
        r->beginFrame();
    pollEvents();
}

void Cinematic::endFrame()
{
    // Uses the time beginFrame stored, and starts a new period once the interval has passed.
    if (timer.now - timer.start >= timer.interval) {
        timer.running = true;
        timer.start = timer.now = timer.last = currentTicks();
    }
    if (IRenderer* r = guiRenderer())
        r->endFrame();
    ++gameInstance.frameCount;
}

void Cinematic::pollEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Releases count as well as presses, so without the short wait, letting go of the key
            // that started the scene would end it.
            if (elapsed > 0.3f && skippable)
                running = false;
            break;
        case SDL_MOUSEMOTION:
            // The pointer entering the window while the scene plays is the only move the
            // crosshair may ever hear of before the player moves the mouse.
            if (InputManager* input = gameInstance.getInputManager())
                input->followPointer(event.motion.x, event.motion.y);
            break;
        case SDL_QUIT:
            if (skippable) {
                gameInstance.setQuitting(true);
                running = false;
            }
            break;
        default:
            break;
        }
    }
}
