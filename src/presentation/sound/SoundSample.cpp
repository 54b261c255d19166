#include "presentation/sound/SoundSample.h"

#include <SDL/SDL_mixer.h>

SoundSample::SoundSample() = default;

SoundSample::SoundSample(Mix_Chunk* chunk, int key, int channel, int volume, bool positional)
    : chunk(chunk), key(key), channel(channel), volume(volume), positional(positional)
{
}

SoundSample::~SoundSample()
{
    // Safe with the mixer closed: it only stops channels while they exist.
    if (chunk)
        Mix_FreeChunk(chunk);
}
