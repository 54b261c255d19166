#pragma once
// The real game with a small arena loaded: a long floor and a start point at the left, so
// enemies placed along the floor meet the player through the real world step, the real
// weapons and the real sight. Shared by the enemy tests.

#include <algorithm>
#include <string>
#include <vector>

#include "core/world/BodyFactory.h"
#include "gameplay/GameBody.h"
#include "objects/enemies/EnemyBase.h"
#include "support/LevelObjectText.h"
#include "unit/GameRulesTestGame.h"

namespace enemytest {

using leveltext::attribute;
using leveltext::levelObject;

// A floor from -400 to 2400 under y = 0 and the player's start at x = 0 (his centre ends up
// at (8, 8)); `extra` objects go in as they are.
inline std::string arenaLevel(const std::string& extra = "")
{
    return "<Level><Objects>" + levelObject("default", "floor", -400, -40, 2800, 40) +
           levelObject("spawnpoint", "start", 0, 0, 16, 16, false, attribute("startpoint", "true")) + extra +
           "</Objects></Level>";
}

class EnemyWorldTest : public RunningGameTest {
protected:
    void prepare() override { writeFile("maps/arena.xml", arenaLevel(arenaExtras())); }
    // Objects a fixture adds to the arena.
    virtual std::string arenaExtras() { return ""; }

    void SetUp() override
    {
        RunningGameTest::SetUp();
        if (HasFatalFailure())
            return;
        run("map arena");
        ASSERT_TRUE(gameInstance.levelLoaded);
        // Let the player land.
        play(500);
        player->health = 1000;
        player->maxhealth = 1000;
    }

    // Frames of 100 ms until that much time has passed: each frame still runs four world
    // steps, and enemies think every 100 ms, so fewer pictures are drawn for the same play.
    void play(float milliseconds)
    {
        for (float done = 0.0f; done < milliseconds; done += 100.0f)
            frame(std::min(100.0f, milliseconds - done));
    }

    // Saves the fight as `name`, leaves for another level a moment and loads the save again;
    // call through ASSERT_NO_FATAL_FAILURE.
    void saveAndReload(const std::string& name)
    {
        saveAs(name);
        ASSERT_TRUE(gameInstance.loadLevel("test", ""));
        play(200);
        run("loadgame " + name);
        ASSERT_TRUE(gameInstance.levelLoaded);
    }

    // A body of that type name set down at (x, y) the way spawning objects do: a 16 by 16
    // rectangle (kinds may choose their own size), the level applied to enemies.
    template <class Kind = Body>
    Kind* spawn(const std::string& type, float x, float y, int level = 1)
    {
        Body* body = gameInstance.bodyFactory->create(type);
        body->makeRectangleWhite(16, 16);
        if (EnemyBase* enemy = dynamic_cast<EnemyBase*>(body))
            enemy->applyLevel(level);
        EnemyBase::placeInWorld(body, Vector(x, y, 0));
        return dynamic_cast<Kind*>(body);
    }

    // A plain body (level geometry) w by h centred at (x, y).
    Body* block(float x, float y, float w, float h, bool solid)
    {
        Body* body = new Body();
        body->makeRectangleWhite(w, h);
        body->solid = solid;
        body->mass = 0;
        body->invMass = 0;
        EnemyBase::placeInWorld(body, Vector(x, y, 0));
        return body;
    }

    // Every live body of that kind in the world.
    template <class Kind>
    std::vector<Kind*> all() const
    {
        std::vector<Kind*> out;
        for (Body* body : gameInstance.bodies) {
            if (Kind* kind = dynamic_cast<Kind*>(body)) {
                if (!body->cancleanup)
                    out.push_back(kind);
            }
        }
        return out;
    }

    bool alive(Body* body) const
    {
        for (Body* b : gameInstance.bodies) {
            if (b == body)
                return !b->cancleanup;
        }
        return false;
    }

    // The player held in place at (x, y): he neither falls nor drifts between checks.
    void holdPlayerAt(float x, float y = 8)
    {
        player->setPosition(Vector(x, y, 0));
        player->vel.setXYZ(0, 0, 0);
        Body::updateWorldVertices(player);
        gameInstance.quadTree.reinsert(player);
    }
};

} // namespace enemytest
