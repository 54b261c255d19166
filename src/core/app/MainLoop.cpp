#include "core/app/MainLoop.h"

#include <SDL/SDL.h>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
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

namespace {

// A game that stops moving must leave a trace in the log; a fault repeated at every frame is
// told once, not sixty times a second.
void tellDroppedPass(const std::string& why)
{
    static std::string lastTold;
    if (why == lastTold)
        return;
    lastTold = why;
    std::cout << "A frame failed and was dropped: " << why << std::endl;
}

} // namespace

void runMainLoopPass(Game& game)
{
    try {
        pollEvents(game);
        if (game.isQuitting())
            return;
        game.runFrame();
    } catch (const std::exception& error) {
        // A pass that fails is dropped as a whole; the loop goes on.
        tellDroppedPass(error.what());
    } catch (...) {
        tellDroppedPass("an unknown error");
    }
}

void finishPendingSave(Game& game)
{
    if (!game.pendingSave)
        return;
    try {
        game.runFrame();
    } catch (const std::exception& error) {
        tellDroppedPass(error.what());
    } catch (...) {
        tellDroppedPass("an unknown error");
    }
}

void keepFrameMemory()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
}
