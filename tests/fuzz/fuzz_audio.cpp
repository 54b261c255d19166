// A sound file read by the sound loader (SDL_mixer on SDL's dummy driver) and played.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "presentation/sound/Sound.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startedGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    startedGame();
    writeInput("data/sounds/fuzz.wav", data, size);
    // A sound of its own on the game's open mixer: the game's keeps every sample it loads for
    // good, and this one frees each input's with it.
    Sound sound;
    sound.enabled = true;
    sound.mixerOpen = true;
    const int sample = sound.loadSample("data/sounds/fuzz.wav");
    if (sample < 0)
        return 0;
    const int channel = sound.play(sample, 0);
    const int placed = sound.playOnChannelAt(-1, Vector(40, 0, 0), sample, 1);
    sound.update(Vector());
    sound.stopChannel(channel);
    sound.stopChannel(placed);
    return 0;
}
