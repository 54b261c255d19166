#include "core/app/MainLoop.h"

#include <SDL/SDL.h>
#include <cstdlib>
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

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

void keepFrameMemory()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
}
