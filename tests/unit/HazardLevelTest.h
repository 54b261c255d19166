#pragma once
// The level-object fixture with a sound that records the keys it is asked to play, and the
// helpers the hazard and race tests share.

#include <map>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/hud/TextHudItem.h"
#include "support/NullSound.h"
#include "support/TestFiles.h"
#include "LevelFixtureTest.h"
#include "LevelObjectFixture.h"

class KeyRecordingSound : public NullSound {
public:
    int playKeyAt(int key, const Vector& pos, int loops) override
    {
        plays.push_back(Play{key, pos, loops});
        return 0;
    }
    int count(int key) const
    {
        int n = 0;
        for (const Play& p : plays)
            n += p.key == key ? 1 : 0;
        return n;
    }
    struct Play {
        int key;
        Vector pos;
        int loops;
    };
    std::vector<Play> plays;
};

// A rectangle w by h with its bottom-left corner at (x, y).
inline FixtureObject fixtureObject(const std::string& type, const std::string& idname, float x, float y, float w = 16,
                                   float h = 16, std::map<std::string, std::string> attributes = {})
{
    return FixtureObject(type, idname, x, y, x + w, y + h, std::move(attributes));
}

class HazardLevelTest : public LevelFixtureTest {
protected:
    // The test's objects, on the fixture's ground.
    virtual std::vector<FixtureObject> objects() const = 0;

    std::string levelName() const override { return "fixture"; }
    std::string levelText() const override
    {
        std::vector<FixtureObject> all = fixtureGround();
        for (const FixtureObject& o : objects())
            all.push_back(o);
        return fixtureLevel(all);
    }

    void SetUp() override
    {
        LevelFixtureTest::SetUp();
        if (HasFatalFailure())
            return;
        realSound = gameInstance.sound;
        gameInstance.sound = &sound;
        // Level objects fall in the tests only when a test lets them.
        run("gravity 0");
    }

    void TearDown() override
    {
        if (realSound)
            gameInstance.sound = realSound;
        LevelFixtureTest::TearDown();
    }

    void standPlayerAt(float x, float y)
    {
        player->setPosition(Vector(x, y, 0));
        player->vel = Vector(0, 0, 0);
        Body::updateWorldVertices(player);
        player->calculateBounds();
    }

    std::string announced() const
    {
        GameHUD* hud = gameplayHud();
        return hud && hud->positionedMessageText ? hud->positionedMessageText->text : std::string();
    }

    // Live particle systems of one definition.
    static int liveSystems(const std::string& id)
    {
        int n = 0;
        for (ParticleSystem* system : particleManager.systems)
            n += system->params && system->params->id == id ? 1 : 0;
        return n;
    }

    // A plain movable box placed in the world during play.
    Body* spawnBox(float x, float y, float mass = 1.0f)
    {
        Body* box = new Body();
        box->makeRectangleWhite(8, 8);
        box->setPosition(Vector(x, y, 0));
        box->mass = mass;
        box->invMass = mass > 0 ? 1.0f / mass : 0.0f;
        box->gravitymultiplier = 0.0f;
        Body::updateWorldVertices(box);
        box->calculateBounds();
        gameInstance.spawnBody(box);
        return box;
    }

    KeyRecordingSound sound;
    ISound* realSound = nullptr;
};
