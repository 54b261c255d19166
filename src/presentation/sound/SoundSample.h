#pragma once

struct Mix_Chunk;

// One decoded sample and how it is played. It owns its chunk and frees it when deleted.
class SoundSample {
public:
    SoundSample();
    SoundSample(Mix_Chunk* chunk, int key, int channel, int volume, bool positional);
    virtual ~SoundSample();

    Mix_Chunk* chunk = nullptr;
    int key = -1;
    int channel = -1; // -1: any free unreserved channel
    int volume = 100; // percentage, only for positional playback
    bool positional = false;
};
