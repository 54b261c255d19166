/*
 * Loads shipped levels into a running game and examines the live bodies instead of the level
 * files. The first test sorts each level's bodies into enemies, details, spawners and triggers,
 * checking each and then the totals; the second steps the corridor level until the player is hurt.
 */
#include <gtest/gtest.h>

#include <string>

#include "objects/DetailBody.h"
#include "objects/Spawner.h"
#include "objects/Trigger.h"
#include "objects/enemies/EnemyBase.h"
#include "objects/enemies/PlasmaGrunt.h"
#include "support/TestFiles.h"
#include "unit/GameRulesTestGame.h"

namespace {

class ShippedLevelEnemies : public RunningGameTest {
protected:
    // Returns what was printed during loading. A failed load is not reported here, so callers
    // assert levelLoaded before touching the bodies.
    std::string load(const std::string& name)
    {
        StdoutCapture out;
        run("map " + name);
        return out.text();
    }
};

// Every enemy, spawner and trigger volume the shipped levels place is its own kind wearing its
// picture; backdrops and moss are details that keep their tiling and are not saved.
TEST_F(ShippedLevelEnemies, EveryPlacedKindLoadsAsItselfAndScenerySeesThrough)
{
    for (const char* level : {"test", "cave", "big", "corridor"}) {
        SCOPED_TRACE(level);
        const std::string log = load(level);
        ASSERT_TRUE(gameInstance.levelLoaded);
        EXPECT_EQ(log.find("Defaulting to Body"), std::string::npos) << log.substr(0, 2000);
        int enemies = 0, details = 0, tiled = 0, spawners = 0, triggers = 0;
        for (Body* body : gameInstance.bodies) {
            if (EnemyBase* enemy = dynamic_cast<EnemyBase*>(body)) {
                ++enemies;
                EXPECT_TRUE(enemy->textured) << enemy->idname;
                EXPECT_TRUE(fileExists(enemy->texture)) << enemy->texture;
                EXPECT_FALSE(enemy->isImmovable()) << enemy->idname;
                EXPECT_GE(enemy->level, 1);
            } else if (dynamic_cast<DetailBody*>(body)) {
                ++details;
                EXPECT_FALSE(body->entity);
                EXPECT_FALSE(body->solid);
                float widest = 0;
                for (const TexCoord& t : body->texCoords)
                    widest = std::max(widest, t.u);
                // A u above 1 repeats the texture: a widest u of 3 counts as tiled, while 1.0 does
                // not. The extra 0.01 absorbs rounding.
                tiled += widest > 1.01f ? 1 : 0;
            } else if (Spawner* spawner = dynamic_cast<Spawner*>(body)) {
                ++spawners;
                EXPECT_FALSE(spawner->visible);
            } else if (body->type == "trigger") {
                ++triggers;
                EXPECT_FALSE(body->targetBodies.empty()) << body->idname << " fires nothing";
            }
        }
        EXPECT_GT(enemies, 0);
        EXPECT_GT(details, 0);
        EXPECT_GT(tiled, 0) << "details keep their repeating texture";
        // The totals are only compared with each other, so a level with no spawners and no
        // triggers passes.
        EXPECT_EQ(spawners, triggers);
    }
}

// In the corridor the grunt ahead sees the player through the backdrop and shoots him.
TEST_F(ShippedLevelEnemies, TheCorridorGruntSeesThePlayerAcrossTheBackdrop)
{
    load("corridor");
    ASSERT_TRUE(gameInstance.levelLoaded);
    const int before = player->health;
    // At most 60 frames of 100 are run, ending early at the first change in health. A rise would
    // also end the loop, and then fail the check below.
    for (float t = 0; t < 6000 && player->health == before; t += 100)
        frame(100);
    EXPECT_LT(player->health, before);
}

} // namespace
