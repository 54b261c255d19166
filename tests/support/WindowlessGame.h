#pragma once
// A Game that never opens a window, for tests of game objects and rules: variables looked up,
// an empty quad tree, a recording sound, the gameplay singleton pointing at the game, the game
// clock on the test's `ticks`, and the shipped particle definitions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/util/Vector.h"
#include "gameplay/DefaultGameplay.h"
#include "support/NullSound.h"

class Player;

// Every sound played by key (with the channel asked for, -2 for any free one) and every file
// started on a channel, with what the game object asked.
class RecordingSound : public NullSound {
public:
    struct Play {
        int key;
        int channel;
        Vector pos;
        int loops;
        float time;
    };
    struct Start {
        int channel;
        Vector pos;
        std::string path;
        int loops;
        int volume;
    };

    int playKeyAt(int key, const Vector& pos, int loops) override;
    int playKeyOnChannelAt(int key, int channel, const Vector& pos, int loops) override;
    int playFileOnChannelAt(int channel, const Vector& pos, const std::string& path, int loops, int volume) override;
    void stopChannel(int channel) override { stopped.push_back(channel); }

    std::vector<int> keys() const;
    int count(int key) const;

    std::vector<Play> plays;
    std::vector<Start> starts;
    std::vector<int> stopped;
    // What a play on any free channel answers; a play on a channel answers `onChannelAnswer`,
    // or the channel asked for while that is kAskedChannel. A file start answers `fileAnswer`.
    static constexpr int kAskedChannel = -1000;
    int anyChannelAnswer = 0;
    int onChannelAnswer = kAskedChannel;
    int fileAnswer = 7;
};

class WindowlessGameTest : public ::testing::Test {
protected:
    // `treeSize`: the edge of the world's quad tree.
    explicit WindowlessGameTest(float treeSize = 4096.0f) : treeSize(treeSize) {}

    void SetUp() override;
    // Deletes the bodies, `ownedPlayer` (the world never deletes a player-kind body), the
    // particle systems and the subsystems, and leaves no variables or clock behind.
    void TearDown() override;

    // The real rules (not initialised) drive the world steps and own a HUD with its items.
    void installRules();
    // Adds the body to the world's lists and tree.
    void add(Body* body, bool assignId);

    Game game;
    DefaultGameplay rules;
    RecordingSound* sound = nullptr; // owned by the game
    Player* ownedPlayer = nullptr;
    float ticks = 5000.0f;
    float treeSize;
};
