// A sound definition file read by the running game's sound system (SDL's dummy driver).
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "presentation/sound/ISound.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startedGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Game& game = startedGame();
    writeInput("data/sounds/fuzz.xml", data, size);
    game.sound->loadSoundDefs("data/sounds/fuzz.xml");
    for (int key = 0; key < 64; ++key)
        game.sound->playKey(key, 0);
    return 0;
}
