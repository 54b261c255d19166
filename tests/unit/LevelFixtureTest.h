#pragma once
// The running game with one small level fixture loaded by "map", as the level-object tests
// use it, and the helpers they share.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "core/app/Game.h"
#include "gameplay/GameBody.h"
#include "objects/GameBodyFactory.h"
#include "support/DamageRecordingBody.h"
#include "support/TestFiles.h"
#include "GameRulesTestGame.h"

// The factory's object for a type name, checked to be a GameBody of that name whose
// newInstance makes its own class again; null (with a failure) otherwise.
inline std::unique_ptr<GameBody> madeByFactory(const std::string& typeName)
{
    static GameBodyFactory* factory = [] {
        StdoutCapture quiet;
        auto* made = new GameBodyFactory();
        made->registerPrototypes();
        return made;
    }();
    std::unique_ptr<Body> made(factory->create(typeName));
    auto* body = dynamic_cast<GameBody*>(made.get());
    EXPECT_NE(body, nullptr) << typeName;
    if (!body)
        return nullptr;
    made.release();
    std::unique_ptr<GameBody> owned(body);
    EXPECT_EQ(owned->type, typeName);
    std::unique_ptr<Body> again(owned->newInstance());
    EXPECT_EQ(typeid(*again), typeid(*owned)) << typeName;
    return owned;
}

// A target that gravity leaves where it is put, for shots to hit, and that no test's shots kill
// (the world would delete it under the test); added to the world.
inline DamageRecordingBody* spawnHangingTarget(const Vector& at, float w, float h)
{
    auto* target = new DamageRecordingBody();
    target->makeRectangleWhite(w, h);
    target->setPosition(at);
    Body::updateWorldVertices(target);
    target->calculateBounds();
    target->setLevelMass(0.0f);
    target->takedamage = true;
    target->health = target->maxhealth = 1000000;
    target->sideFlags.set(kSideEnemy);
    gameInstance.spawnBody(target);
    return target;
}

class LevelFixtureTest : public RunningGameTest {
protected:
    // The level written into maps/ before start-up, and loaded by "map" once it has run.
    virtual std::string levelName() const = 0;
    virtual std::string levelText() const = 0;

    void prepare() override { writeFile("maps/" + levelName() + ".xml", levelText()); }

    void SetUp() override
    {
        RunningGameTest::SetUp();
        if (HasFatalFailure())
            return;
        std::string log;
        {
            StdoutCapture out;
            run("map " + levelName());
            log = out.text();
        }
        ASSERT_TRUE(gameInstance.levelLoaded) << log;
        EXPECT_EQ(log.find("Defaulting to Body for: "), std::string::npos) << log;
    }

    template <class Kind>
    Kind* find(const std::string& idname)
    {
        Kind* found = dynamic_cast<Kind*>(findByIdName(idname));
        EXPECT_NE(found, nullptr) << idname;
        return found;
    }

    void placePlayer(float x, float y)
    {
        player->setPosition(Vector(x, y, 0));
        player->vel = Vector(0, 0, 0);
        Body::updateWorldVertices(player);
    }

    // Frames of 25 ms until `done` holds; false when it never did within the time.
    template <class Done>
    bool playUntil(float milliseconds, Done done)
    {
        for (float t = 0; t < milliseconds; t += 25.0f) {
            if (done())
                return true;
            frame(25.0f);
        }
        return done();
    }

    // Waits in real time, with no frames, until `done` holds (for at most `milliseconds`): the
    // mixer plays a sample out in real time, and the test's frames pass their 25 ms far faster.
    template <class Done>
    static bool waitForMixer(Done done, Uint32 milliseconds = 5000)
    {
        const Uint32 start = SDL_GetTicks();
        while (!done()) {
            if (SDL_GetTicks() - start > milliseconds)
                return false;
            SDL_Delay(5);
        }
        return true;
    }
};
