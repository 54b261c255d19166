#pragma once
#include <string>

#include "presentation/sound/ISound.h"

// An ISound without a device that plays nothing. Test fakes derive from it and override only
// the calls they record; the keyed plays on a channel or without a position all arrive in
// playKeyAt, so one override sees every sound a game object plays by key.
class NullSound : public ISound {
public:
    bool openAudio() override { return true; }
    bool init() override { return true; }
    void shutdown() override {}
    void playTestSound() override {}
    int playAt(const Vector&, int, int) override { return -1; }
    int playFileAt(const Vector&, const std::string&, int, int) override { return -1; }
    int playOnChannelAt(int, const Vector&, int, int) override { return -1; }
    int playFileOnChannelAt(int, const Vector&, const std::string&, int, int) override { return -1; }
    int play(int, int) override { return -1; }
    int playFile(const std::string&, int, int) override { return -1; }
    int playKeyAt(int, const Vector&, int) override { return -1; }
    int playKeyOnChannelAt(int key, int, const Vector& pos, int loops) override { return playKeyAt(key, pos, loops); }
    int playKey(int key, int loops) override { return playKeyAt(key, Vector(), loops); }
    void setVolume(int) override {}
    void applyVolume() override {}
    int volume() override { return 100; }
    bool reopen(int, int, int) override { return true; }
    bool applySettings(int, int, int, int, int) override { return true; }
    void getSettings(int&, int&, int&, int&, int&) override {}
    int findSample(const std::string&) override { return -1; }
    int loadSample(const std::string&) override { return -1; }
    bool registerKey(int, const std::string&) override { return true; }
    bool registerKeyWith(int, int, int, bool, const std::string&) override { return true; }
    void loadSoundDefs(const std::string&) override {}
    void update(const Vector&) override {}
    void stopChannel(int) override {}
};
