#pragma once
// The running game on a small level of the test's own objects, read through the real level
// reader and stepped by the real world. Besides the shipped kinds a level may place
// "recorder" bodies, which log every trigger they receive with its activator and game time.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/world/BodyFactory.h"
#include "gameplay/GameBody.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "presentation/hud/TextHudItem.h"
#include "support/NullSound.h"
#include "support/TestFiles.h"
#include "GameRulesTestGame.h"
#include "LevelFixtureTest.h"
#include "LevelObjectFixture.h"

class TriggerRecorder : public GameBody {
public:
    struct Hit {
        std::string idname;
        GameBody* activator;
        std::string activatorName;
        float time;
    };
    static std::vector<Hit>& hits()
    {
        static std::vector<Hit> log;
        return log;
    }

    TriggerRecorder() { type = "recorder"; }
    explicit TriggerRecorder(const std::string& typeName) { type = typeName; }
    Body* newInstance() const override { return new TriggerRecorder(); }
    void trigger(GameBody* activator) override
    {
        hits().push_back(Hit{idname, activator, activator ? activator->idname : std::string(), gameTime()});
    }
    bool answersTriggers() const override { return true; }
};

// Plays nothing and remembers every keyed sound with its place.
class KeyRecordingSound : public NullSound {
public:
    struct Play {
        int key;
        Vector pos;
        int loops;
    };
    int playKeyAt(int key, const Vector& pos, int loops) override
    {
        plays.push_back(Play{key, pos, loops});
        return -1;
    }
    std::vector<Play> plays;
};

// A 16 by 16 object with its bottom-left corner at (x, y).
inline FixtureObject fixture(const std::string& type, const std::string& idname, float x, float y,
                             const std::string& targets = "", std::map<std::string, std::string> attributes = {})
{
    return FixtureObject(type, idname, x, y, x + 16, y + 16, std::move(attributes), targets);
}

inline FixtureObject& resized(FixtureObject& o, float w, float h)
{
    o.x1 = o.x0 + w;
    o.y1 = o.y0 + h;
    return o;
}

// The shared ground (floor and start point) and the test's objects.
inline std::string groundLevel(const std::vector<FixtureObject>& objects)
{
    std::vector<FixtureObject> all = fixtureGround();
    all.insert(all.end(), objects.begin(), objects.end());
    return fixtureLevel(all);
}

class LevelObjectsTest : public LevelFixtureTest {
protected:
    // What the level exits wrote to "leveltimes.txt" so far.
    std::string levelTimes() { return fileExists("leveltimes.txt") ? readFile("leveltimes.txt") : std::string(); }
    virtual std::vector<FixtureObject> objects() const = 0;
    // Other files the level needs (wave files and the like).
    virtual void prepareFiles() {}

    std::string levelName() const override { return "fixture"; }
    std::string levelText() const override { return groundLevel(objects()); }

    void prepare() override
    {
        LevelFixtureTest::prepare();
        prepareFiles();
    }

    // The recorder's prototype must be in the Game's factory before the level is read.
    void SetUp() override
    {
        TriggerRecorder::hits().clear();
        RunningGameTest::SetUp();
        if (HasFatalFailure())
            return;
        gameInstance.getBodyFactory()->addPrototype(new TriggerRecorder("recorder"));
        StdoutCapture out;
        run("map fixture");
        const std::string log = out.text();
        ASSERT_TRUE(gameInstance.levelLoaded) << log;
        EXPECT_EQ(log.find("Defaulting to Body for: "), std::string::npos) << log;
    }

    void TearDown() override
    {
        useRealSound();
        RunningGameTest::TearDown();
        TriggerRecorder::hits().clear();
    }

    // Frames with the player pushed right until `done` or the frame limit.
    template <class Done>
    bool walkRightUntil(Done done, int frames = 200)
    {
        for (int i = 0; i < frames; ++i) {
            if (done())
                return true;
            player->vel.x = 120.0f;
            frame();
        }
        return done();
    }

    // Frames until game time has gone on by `milliseconds`, the player kept where it stands.
    void holdPlayerFor(float milliseconds)
    {
        const Vector at = player->pos;
        const float until = gameTime() + milliseconds;
        while (gameTime() < until) {
            frame();
            placePlayer(at.x, at.y);
        }
    }

    static void touchBy(Body* body, Body* toucher)
    {
        TouchInfo info;
        info.self = body;
        info.other = toucher;
        body->onTouch(&info);
    }
    void touchByPlayer(Body* body) { touchBy(body, player); }

    std::string announced() const
    {
        GameHUD* hud = gameplayHud();
        return hud && hud->positionedMessageText ? hud->positionedMessageText->text : std::string();
    }

    void clearAnnouncement()
    {
        GameHUD* hud = gameplayHud();
        if (hud && hud->positionedMessageText)
            hud->positionedMessageText->text.clear();
    }

    std::vector<std::string> hitNames() const
    {
        std::vector<std::string> names;
        for (const TriggerRecorder::Hit& hit : TriggerRecorder::hits())
            names.push_back(hit.idname);
        return names;
    }

    // The keyed sounds go to `recording` until useRealSound.
    void useRecordingSound()
    {
        if (!realSound)
            realSound = gameInstance.sound;
        gameInstance.sound = &recording;
    }
    void useRealSound()
    {
        if (realSound)
            gameInstance.sound = realSound;
        realSound = nullptr;
    }

    KeyRecordingSound recording;
    ISound* realSound = nullptr;
};
