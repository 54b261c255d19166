#pragma once
// The enemy arena with its keyed sounds recorded (loops get a channel whose stop is
// remembered) and "recorder" bodies that log the triggers they receive.

#include <string>
#include <vector>

#include "unit/EnemyWorldFixture.h"
#include "unit/LevelObjectsTestGame.h"

namespace enemytest {

// The arena with its keyed sounds recorded and recorder bodies for the kinds' targets.
class RecordedEnemyWorldTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        TriggerRecorder::hits().clear();
        EnemyWorldTest::SetUp();
        if (HasFatalFailure())
            return;
        gameInstance.getBodyFactory()->addPrototype(new TriggerRecorder("recorder"));
        realSound = gameInstance.sound;
        gameInstance.sound = &recording;
    }
    void TearDown() override
    {
        if (realSound)
            gameInstance.sound = realSound;
        EnemyWorldTest::TearDown();
        TriggerRecorder::hits().clear();
    }

    int plays(int key) const
    {
        int n = 0;
        for (const KeyRecordingSound::Play& p : recording.plays)
            n += p.key == key ? 1 : 0;
        return n;
    }

    // Frames of 25 ms with the player held at x until `done` or the time runs out; the game
    // time when `done` first held, or -1.
    template <class Done>
    float holdUntil(float x, float milliseconds, Done done)
    {
        const float until = gameTime() + milliseconds;
        while (gameTime() < until) {
            holdPlayerAt(x);
            frame();
            if (done())
                return gameTime();
        }
        return -1.0f;
    }

    // Loops get channel 5, and stopping a channel is remembered.
    struct LoopingSound : KeyRecordingSound {
        int playKeyOnChannelAt(int key, int, const Vector& at, int loops) override
        {
            playKeyAt(key, at, loops);
            return loops == -1 ? 5 : -1;
        }
        void stopChannel(int channel) override { stopped.push_back(channel); }
        std::vector<int> stopped;
    };

    LoopingSound recording;
    ISound* realSound = nullptr;
};

} // namespace enemytest
