#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "presentation/sound/ISound.h"
#include "presentation/sound/SoundChannelInfo.h"
#include "presentation/sound/SoundSample.h"

class GameVar;
struct Mix_Chunk;

// ISound on SDL_mixer: 32 mixing channels, 0 to 9 reserved for sounds that name their channel.
class Sound : public ISound {
public:
    static constexpr int channelCount = 32;
    static constexpr int reservedChannels = 10;
    // Positional sounds are silent from this distance (x-y plane) on.
    static constexpr float hearingDistance = 480.0f;
    // Plays are refused while more channels than these were playing at the last update.
    static constexpr int maxPlayingForPlain = 10;
    static constexpr int maxPlayingForPlaced = 5;
    // The settings the game ships with, in the declarations file too.
    static constexpr int shippedFrequency = 22050;
    static constexpr int shippedChannels = 2;
    static constexpr int shippedBuffer = 1024;

    Sound();
    ~Sound() override;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    bool openAudio() override;
    // Looks up the sound variables, opens the mixer and registers "playsound", "setvolume",
    // "volumeup", "volumedown" and "soundrestart".
    bool init() override;
    void shutdown() override;
    void playTestSound() override;

    int playAt(const Vector& pos, int sample, int loops) override;
    int playFileAt(const Vector& pos, const std::string& path, int loops, int volume) override;
    int playOnChannelAt(int channel, const Vector& pos, int sample, int loops) override;
    int playFileOnChannelAt(int channel, const Vector& pos, const std::string& path, int loops,
                            int volume) override;
    int play(int sample, int loops) override;
    int playFile(const std::string& path, int loops, int volume) override;
    int playKeyAt(int key, const Vector& pos, int loops) override;
    int playKeyOnChannelAt(int key, int channel, const Vector& pos, int loops) override;
    int playKey(int key, int loops) override;

    void setVolume(int volume) override;
    void applyVolume() override;
    int volume() override;

    bool reopen(int frequency, int channels, int buffer) override;
    bool applySettings(int volume, int music, int frequency, int channels, int buffer) override;
    void getSettings(int& volume, int& music, int& frequency, int& channels, int& buffer) override;

    int findSample(const std::string& path) override;
    int loadSample(const std::string& path) override;
    bool registerKey(int key, const std::string& path) override;
    bool registerKeyWith(int key, int channel, int volume, bool positional, const std::string& path) override;
    void loadSoundDefs(const std::string& path) override;

    void update(const Vector& listener) override;
    void stopChannel(int channel) override;
    void moveChannel(int channel, const Vector& pos) override;
    void holdChannels(bool held) override;
    bool channelPlaysFile(int channel, const std::string& path) override;

    // "soundrestart": opens the mixer again with the sound variables. Settings it refuses are
    // told on the console with the mixer's reason, and the last ones it opened with come back,
    // in the variables too: otherwise the game stays silent, and the configuration written at
    // exit starts the next run without sound as well.
    bool restart();

    virtual SoundSample* sample(const std::string& path);
    virtual int loadSampleWith(int key, int channel, int volume, bool positional, const std::string& path);

    // The mixer volume the listener update gives a positional channel; a float so that
    // the sample's percentage does not truncate everything to 0.
    static int positionalVolume(float distance, int masterVolume, int sampleVolume);

    bool enabled = false;
    int playingCount = 0;
    std::map<int, int> keyMap;
    std::map<std::string, int> pathMap;
    // Paths already reported missing: a sound body retries its file at every think, and one
    // line per path is enough.
    std::set<std::string> reportedMissing;
    std::vector<SoundSample*> samples;
    std::vector<SoundChannelInfo*> channels;
    GameVar* volumeVar = nullptr;
    GameVar* soundbuffer = nullptr;
    GameVar* soundchannels = nullptr;
    GameVar* soundfrequency = nullptr;

    // Whether the mixer is open right now; SDL_mixer crashes on channel calls while it is closed,
    // which "soundrestart" can leave it in while enabled stays true.
    bool mixerOpen = false;
    // The game's channels are paused (holdChannels).
    bool channelsHeld = false;

private:
    void lookupVariables();
    // Settings the mixer refuses at start-up (typed at the console and never restarted, or
    // written on another machine) would start every run silent, as the configuration written
    // at exit keeps them: the shipped settings are tried instead, and told.
    bool startWithShippedSettings();
    // Samples are decoded into the device format; after a reopen into another format they are
    // decoded again from their files so that they keep their pitch and speed.
    void redecodeSamples();
    void registerCommands();
    // The mixer volume of a channel as the listener update sets it, from where the listener was
    // at the last update.
    int heardVolume(const SoundChannelInfo& record) const;
    // The channels playing an endless loop, with their samples: closing the mixer halts them,
    // and the objects that started them (ambient sounds, the lightning gun's hum) do not start
    // them again, so a reopen does.
    std::vector<std::pair<int, int>> endlessLoops() const;
    void resumeLoops(const std::vector<std::pair<int, int>>& loops);
    // Brings a mixer that opened after the game started without sound into use: the sound
    // definitions asked for meanwhile are loaded and the volume applied.
    void becomeEnabled();

    // Where the last update had the listener.
    Vector listenerPosition;
    // The loop count each channel was last started with (-1 endless).
    int channelLoops[channelCount] = {};
    // The endless loops the last closing of the mixer halted, waiting for it to open again.
    std::vector<std::pair<int, int>> interruptedLoops;
    // Definitions asked for while the mixer was not open; loaded when it opens.
    std::string pendingDefsPath;

    // The settings of the last opening of the mixer that worked.
    bool openedOnce = false;
    int openedFrequency = 0;
    int openedChannels = 0;
    int openedBuffer = 0;

    int decodedFrequency = 0;
    std::uint16_t decodedFormat = 0;
    int decodedChannels = 0;
    Mix_Chunk* testChunk = nullptr;
};
