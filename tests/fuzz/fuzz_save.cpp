// A save game loaded by the running game over the shipped test level, then a few world steps.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startedGame().loadLevel("test", "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Game& game = startedGame();
    writeInput("saves/fuzz.xml", data, size);
    if (game.loadGame("fuzz"))
        stepWorld(game, 4);
    return 0;
}
