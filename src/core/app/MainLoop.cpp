#include "core/app/MainLoop.h"

#include <SDL/SDL.h>

#include "core/app/Game.h"

void pollEvents(Game& game)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (game.getInputManager()->handleEvent(event))
            game.setQuitting(true);
    }
}

void runMainLoopPass(Game& game)
{
    try {
        pollEvents(game);
        if (game.isQuitting())
            return;
        game.runFrame();
    } catch (...) {
        // A pass that fails is dropped as a whole; the loop goes on.
    }
}
