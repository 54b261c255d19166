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

class LevelObjectsTest : public RunningGameTest {
protected:
    virtual std::vector<FixtureObject> objects() = 0;
    // Other files the level needs (wave files and the like).
    virtual void prepareFiles() {}

    void prepare() override
    {
        writeFile("maps/fixture.xml", groundLevel(objects()));
        prepareFiles();
    }

    void SetUp() override
    {
        TriggerRecorder::hits().clear();
        RunningGameTest::SetUp();
        if (HasFatalFailure())
            return;
        gameInstance.getBodyFactory()->addPrototype(new TriggerRecorder("recorder"));
        run("map fixture");
        ASSERT_TRUE(gameInstance.levelLoaded);
    }

    void TearDown() override
    {
        useRealSound();
        RunningGameTest::TearDown();
        TriggerRecorder::hits().clear();
    }

    template <class Kind>
    Kind* find(const std::string& idname)
    {
        Kind* found = dynamic_cast<Kind*>(findByIdName(idname));
        EXPECT_NE(found, nullptr) << idname;
        return found;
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

    void standPlayerAt(float x, float y)
    {
        player->setPosition(Vector(x, y, 0));
        player->vel = Vector(0, 0, 0);
        Body::updateWorldVertices(player);
    }

    // Frames until game time has gone on by `milliseconds`, the player kept where it stands.
    void holdPlayerFor(float milliseconds)
    {
        const Vector at = player->pos;
        const float until = gameTime() + milliseconds;
        while (gameTime() < until) {
            frame();
            standPlayerAt(at.x, at.y);
        }
    }

    void touchByPlayer(Body* body)
    {
        TouchInfo info;
        info.self = body;
        info.other = player;
        body->onTouch(&info);
    }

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
