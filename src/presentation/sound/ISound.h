#pragma once
#include <string>

#include "core/util/Vector.h"

// Everything in the game that makes a noise goes through this.
// "loops" is the mixer's loop count: 0 plays once, n plays n + 1 times, -1 until stopped.
// Every play returns the mixer channel used, or -1 when nothing was played.
class ISound {
public:
    virtual ~ISound() {}

    virtual bool openAudio() = 0;
    virtual bool init() = 0;
    virtual void shutdown() = 0;
    virtual void playTestSound() = 0;

    virtual int playAt(const Vector& pos, int sample, int loops) = 0;
    virtual int playFileAt(const Vector& pos, const std::string& path, int loops, int volume) = 0;
    virtual int playOnChannelAt(int channel, const Vector& pos, int sample, int loops) = 0;
    virtual int playFileOnChannelAt(int channel, const Vector& pos, const std::string& path, int loops,
                                    int volume) = 0;
    virtual int play(int sample, int loops) = 0;
    virtual int playFile(const std::string& path, int loops, int volume) = 0;
    virtual int playKeyAt(int key, const Vector& pos, int loops) = 0;
    virtual int playKeyOnChannelAt(int key, int channel, const Vector& pos, int loops) = 0;
    virtual int playKey(int key, int loops) = 0;

    virtual void setVolume(int volume) = 0;
    virtual void applyVolume() = 0;
    virtual int volume() = 0;

    virtual bool reopen(int frequency, int channels, int buffer) = 0;
    // music is accepted for the sound menu's sake and ignored.
    virtual bool applySettings(int volume, int music, int frequency, int channels, int buffer) = 0;
    virtual void getSettings(int& volume, int& music, int& frequency, int& channels, int& buffer) = 0;

    virtual int findSample(const std::string& path) = 0;
    virtual int loadSample(const std::string& path) = 0;
    virtual bool registerKey(int key, const std::string& path) = 0;
    virtual bool registerKeyWith(int key, int channel, int volume, bool positional, const std::string& path) = 0;
    virtual void loadSoundDefs(const std::string& path) = 0;

    // Once per world update with the player's position; positional channels fade from it.
    virtual void update(const Vector& listener) = 0;
    virtual void stopChannel(int channel) = 0;

    // A sound that lasts (a loop) follows its source: the channel fades from pos from now on.
    virtual void moveChannel(int channel, const Vector& pos) {}
    // While the world stands still (pause, menu, cut-scene, loading) what it made sounds holds
    // its breath and goes on where it stopped when the world runs again; sounds started in the
    // meantime (the menu's clicks) play as usual.
    virtual void holdChannels(bool held) {}
    // Whether the channel still plays the file: a sound that ended leaves its channel to the
    // next sound, which whoever started the first must not stop.
    virtual bool channelPlaysFile(int channel, const std::string& path) { return true; }
};
