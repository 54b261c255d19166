#include "presentation/sound/SoundSample.h"

SoundSample::SoundSample() = default;

SoundSample::SoundSample(Mix_Chunk* chunk, int key, int channel, int volume, bool positional)
    : chunk(chunk), key(key), channel(channel), volume(volume), positional(positional)
{
}

SoundSample::~SoundSample() = default;
