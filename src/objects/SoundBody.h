#pragma once
#include <map>
#include <string>

#include "gameplay/GameBody.h"

// Squared x/y distance from the player inside which a sound body plays (528 units).
constexpr float kSoundBodyRangeSquared = 528.0f * 528.0f;

// Ambient sound source: plays its file at its own place while the player is near.
class SoundBody : public GameBody {
public:
    SoundBody();
    // Only for the factory's prototype.
    explicit SoundBody(const std::string& typeName);
    // Stops the sound it still plays.
    ~SoundBody() override;

    Body* newInstance() const override;
    // Starts the sound when the player comes within range, stops it when they leave.
    void think(float dt) override;
    // GameBody's names, then "sound", "volume" and "loops".
    void setParams(const std::map<std::string, std::string>& params) override;

    std::string sound;
    // A channel was started and not yet stopped.
    bool playing;
    int channel;
    // 0 to 128; applies when the file is first loaded.
    int volume;
    // -1 loops for ever.
    int loops;

private:
    // Halts the channel when it still plays this body's sound.
    void stopOwnSound();
};
