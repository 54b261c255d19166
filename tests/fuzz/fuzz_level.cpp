// A level file loaded by the running game, then a few steps of its world.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startedGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Game& game = startedGame();
    writeInput("maps/fuzz.xml", data, size);
    if (game.loadLevel("fuzz", ""))
        stepWorld(game, 4);
    return 0;
}
