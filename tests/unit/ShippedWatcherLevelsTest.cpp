/*
 * Loads levels through the game's own map command and checks the world that results: bodies have
 * the class their type name promises, targets lead to bodies of the right class, and an alarm goes
 * off in play. All of it works on the shared gameInstance, so each load replaces the world that
 * earlier checks looked at. The first test reads the state right after loading, while the second
 * also runs frames.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "objects/Door.h"
#include "objects/Spawner.h"
#include "objects/enemies/BallOfDeath.h"
#include "objects/enemies/BlockBoss.h"
#include "objects/enemies/BossBlock.h"
#include "objects/enemies/CPU.h"
#include "objects/enemies/Destroyer.h"
#include "objects/enemies/ElectroTower.h"
#include "objects/enemies/Engineer.h"
#include "objects/enemies/Friendly.h"
#include "objects/enemies/ProxyGrenade.h"
#include "objects/enemies/SearchLight.h"
#include "objects/enemies/Turret.h"
#include "support/TestFiles.h"
#include "unit/GameRulesTestGame.h"

namespace {

class ShippedWatcherLevels : public RunningGameTest {
protected:
    // Captures what the map command prints and hands it back, so that a failed check can show it.
    // Nothing here tests whether the load worked; a caller that needs to know checks levelLoaded.
    std::string load(const std::string& name)
    {
        StdoutCapture out;
        run("map " + name);
        return out.text();
    }

    // How many bodies of each type name are of the class that name stands for.
    std::map<std::string, int> kinds()
    {
        std::map<std::string, int> count;
        for (Body* b : gameInstance.bodies) {
            // Both the name and the class must fit. A body that bears the name but was built as
            // another class is left out, so a bunker with one of its five grenades built wrongly
            // counts proxygrenade 4 and fails against 5.
            const bool right = (b->type == "turret" && dynamic_cast<Turret*>(b)) ||
                               (b->type == "electrotower" && dynamic_cast<ElectroTower*>(b)) ||
                               (b->type == "searchlight" && dynamic_cast<SearchLight*>(b)) ||
                               (b->type == "proxygrenade" && dynamic_cast<ProxyGrenade*>(b)) ||
                               (b->type == "harddrive" && dynamic_cast<HardDrive*>(b)) ||
                               (b->type == "cpu" && dynamic_cast<CPU*>(b)) ||
                               (b->type == "engineer" && dynamic_cast<Engineer*>(b)) ||
                               (b->type == "destroyer" && dynamic_cast<Destroyer*>(b)) ||
                               (b->type == "friendly" && dynamic_cast<Friendly*>(b)) ||
                               (b->type == "blockboss" && dynamic_cast<BlockBoss*>(b)) ||
                               (b->type == "bossblock" && dynamic_cast<BossBlock*>(b)) ||
                               (b->type == "ballofdeath" && dynamic_cast<BallOfDeath*>(b));
            if (right) {
                ++count[b->type];
                EXPECT_TRUE(b->textured) << b->idname;
                EXPECT_TRUE(fileExists(b->texture)) << b->texture;
            }
        }
        return count;
    }
};

// Each level places its cast as itself, with pictures, and wires them the way its author meant.
TEST_F(ShippedWatcherLevels, EachLevelPlacesItsCastAndWiresIt)
{
    struct Case {
        const char* level;
        std::map<std::string, int> cast;
    };
    const Case cases[] = {
        {"bunker", {{"proxygrenade", 5}, {"electrotower", 1}, {"turret", 3}, {"searchlight", 1}, {"ballofdeath", 1}}},
        {"serverroom", {{"friendly", 1}, {"harddrive", 2}, {"cpu", 2}, {"engineer", 2}}},
        {"blockarena", {{"blockboss", 1}, {"bossblock", 3}}},
        {"tankyard", {{"friendly", 1}, {"destroyer", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const std::string log = load(c.level);
        ASSERT_TRUE(gameInstance.levelLoaded) << log;
        EXPECT_EQ(log.find("Defaulting to Body"), std::string::npos) << log.substr(0, 2000);
        // Whole maps are compared, so a counted kind that is not in the cast fails just as a
        // missing one does.
        EXPECT_EQ(kinds(), c.cast);
    }

    // The loop ends with tankyard loaded, so each wiring check loads its own level before it looks
    // up ids.
    load("bunker");
    SearchLight* light = dynamic_cast<SearchLight*>(findByIdName("searchlight1"));
    ASSERT_NE(light, nullptr);
    ASSERT_EQ(light->targetBodies.size(), 1u);
    EXPECT_NE(dynamic_cast<Spawner*>(light->targetBodies[0]), nullptr) << "the lamp calls the hall's guards";

    load("serverroom");
    Body* cpu = findByIdName("maincpu");
    ASSERT_NE(cpu, nullptr);
    ASSERT_EQ(cpu->targetBodies.size(), 1u);
    EXPECT_NE(dynamic_cast<Door*>(cpu->targetBodies[0]), nullptr) << "destroying it opens the exit";

    load("blockarena");
    BlockBoss* boss = dynamic_cast<BlockBoss*>(findByIdName("blockboss"));
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->health, 1000);
    EXPECT_NE(dynamic_cast<Spawner*>(boss->firstAdds), nullptr);
    EXPECT_NE(dynamic_cast<Spawner*>(boss->secondAdds), nullptr);
}

// The bunker's lamp sweeps the hall's floor: a player walking under it sets off the side door's
// grunts, not only one who flies up into the light.
TEST_F(ShippedWatcherLevels, TheBunkerLampSeesAPlayerWalkingTheHallFloor)
{
    const std::string log = load("bunker");
    ASSERT_TRUE(gameInstance.levelLoaded) << log;
    Spawner* alarm = dynamic_cast<Spawner*>(findByIdName("hallalarm"));
    Body* lamp = findByIdName("searchlight1");
    Body* player = gameInstance.getPlayer();
    ASSERT_TRUE(alarm && lamp && player);
    // On the floor (its top at y 0, the player 16 high) at either end of the sweep and below it.
    for (float x : {lamp->pos.x - 90.0f, lamp->pos.x, lamp->pos.x + 90.0f}) {
        SCOPED_TRACE(x);
        // A fresh level for each position gives an alarm that has not gone off yet. One left
        // active by the position before would end the sweep loop at once and pass without a
        // sighting.
        load("bunker");
        alarm = dynamic_cast<Spawner*>(findByIdName("hallalarm"));
        ASSERT_NE(alarm, nullptr);
        // A whole sweep from end to end, with its rests.
        for (float t = 0; t < 7000 && !alarm->active; t += 25) {
            // He is put back before every frame so that no movement carries him off the spot under
            // test. Height 8 is half of his 16, which sets his feet at y 0. At most 280 frames
            // run, 7000 / 25.
            player->setPosition(Vector(x, 8, 0));
            player->vel.setXYZ(0, 0, 0);
            frame();
        }
        EXPECT_TRUE(alarm->active) << "the lamp never saw him";
    }
}

} // namespace
