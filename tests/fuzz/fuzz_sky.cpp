// A sky file read by a sky of its own, then activated and drawn a few frames in the running
// game's window, its effects stepped with the game's particles.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "presentation/fx/BaseSky.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startedGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Game& game = startedGame();
    writeInput("data/sky/fuzz.xml", data, size);
    BaseSky sky;
    if (!sky.load("data/sky/fuzz.xml"))
        return 0;
    sky.activate();
    for (int i = 0; i < 3; ++i) {
        sky.draw(game.renderer, Vector(0, 0, -256), Vector(0, 0, 0), 0.025f);
        stepWorld(game, 1);
    }
    sky.deactivate();
    return 0;
}
