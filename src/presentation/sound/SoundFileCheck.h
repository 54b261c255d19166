#pragma once
#include <cstdint>
#include <string>

// The format the mixer plays in, which every loaded sound is converted to.
struct MixerFormat {
    int frequency = 0;
    std::uint16_t format = 0;
    int channels = 0;
};

// SDL_mixer's loaders trust what a sound file's header says: sizes they reserve memory for
// before reading, block layouts they decode without bounds, and a sample rate and channel count
// that SDL's converter turns into a fixed table of steps without checking that they fit (a wave
// file at 1 Hz made the game jump to an address made of the step count). The reason the file
// at path must not reach them, or "" when it may (also for a file that is none of the kinds
// checked here: the mixer refuses those itself).
std::string soundFileDamage(const std::string& path, const MixerFormat& mixer);

// Why SDL cannot convert sound of the given format, channel count and rate, of which it holds
// bytes before the conversion, to the mixer's; "" when it can.
std::string conversionDamage(std::uint16_t format, int channels, std::int64_t rate, std::uint64_t bytes,
                             const MixerFormat& mixer);

// Why SDL cannot convert sound of the given format, channel count and rate to the mixer's, or ""
// with *growth set to how many times its size the converted sound takes.
std::string conversionPlan(std::uint16_t format, int channels, std::int64_t rate, const MixerFormat& mixer,
                           std::uint64_t* growth);
