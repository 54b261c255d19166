/*
 * Plays an arena until its enemies are in the middle of a fight, notes the figures that matter,
 * saves, leaves for another level and loads the save. The enemies and the spawner are then found
 * again by id name and compared with the noted figures. Play goes on afterwards, because a
 * spawner's limits only show whether its counts were really restored once it has to release more.
 */
#include <gtest/gtest.h>

#include <string>

#include "objects/Spawner.h"
#include "objects/enemies/Bacteria.h"
#include "objects/enemies/ChaingunGrunt.h"
#include "objects/enemies/Egg.h"
#include "objects/enemies/EggLayer.h"
#include "objects/enemies/PlasmaGrunt.h"
#include "support/TestFiles.h"
#include "unit/EnemyWorldFixture.h"

namespace {

using enemytest::attribute;
using enemytest::EnemyWorldTest;
using enemytest::levelObject;

// A room mid-fight: grunts placed by the level, a spawner that has released some, an egg
// layer with eggs, a germ; saved, the level left, and the save loaded again.
class EnemySave : public EnemyWorldTest {
protected:
    std::string arenaExtras() override
    {
        // The two grunts stand near the player's start, so they can join the fight. The spawner's
        // limits differ on purpose: three alive holds back the fourth release until one dies, and
        // four in all ends the releases for good.
        return levelObject("plasmagrunt", "plasma", 150, 4, 16, 16, true, attribute("level", "3"), 100) +
               levelObject("chaingungrunt", "chain", 250, 4, 16, 16, true, attribute("level", "2"), 100) +
               levelObject("spawner", "gate", 1500, 100, 16, 16, false,
                           attribute("spawnedtype", "rocketgrunt") + attribute("spawnlevel", "2") +
                               attribute("maxalive", "3") + attribute("maxspawned", "4") +
                               attribute("spawndelay", "1000")) +
               levelObject("egglayer", "layer", 1900, 300, 32, 32, true, "", 100) +
               levelObject("bacteria", "germ", 2200, 300, 16, 16, true, attribute("level", "2"), 100);
    }
};

TEST_F(EnemySave, ARoomOfEnemiesMidFightComesBackAsItWas)
{
    PlasmaGrunt* plasma = dynamic_cast<PlasmaGrunt*>(findByIdName("plasma"));
    ASSERT_NE(plasma, nullptr);
    EXPECT_EQ(plasma->health, 200) << "level 3's health, set when the level was linked";
    Spawner* gate = dynamic_cast<Spawner*>(findByIdName("gate"));
    ASSERT_NE(gate, nullptr);
    EggLayer* layer = dynamic_cast<EggLayer*>(findByIdName("layer"));
    ASSERT_NE(layer, nullptr);

    gate->trigger(nullptr);
    play(2200);
    ASSERT_GE(layer->children.size(), 1u);
    // A value that the level's own setup would not give, so health reset to 200 on loading would
    // be noticed.
    plasma->health = 7;
    holdPlayerAt(8);
    play(300); // the grunts see the player and fire
    const int playerHealth = player->health;
    const size_t eggs = layer->children.size();
    const float layerNextSpawn = layer->nextSpawn;
    const float gateNextSpawn = gate->nextspawn;
    const int made = gate->numspawned;
    // At least two children must exist for the links to be worth checking, and fewer than four so
    // that the spawner still has one to release after loading.
    ASSERT_GE(made, 2);
    ASSERT_LT(made, 4);

    // The helper's own assertions only return from the helper, so this wrapper is what stops the
    // test when loading fails.
    ASSERT_NO_FATAL_FAILURE(saveAndReload("fight"));

    // The earlier pointers belong to the level that was left, so each object is looked up afresh.
    plasma = dynamic_cast<PlasmaGrunt*>(findByIdName("plasma"));
    ASSERT_NE(plasma, nullptr);
    EXPECT_EQ(plasma->health, 7) << "the saved health, not level 3's";
    EXPECT_EQ(plasma->level, 3);
    EXPECT_EQ(plasma->texture, "data/images/plasmaenemy3.png");
    EXPECT_FLOAT_EQ(plasma->gun().delay, 250);
    EXPECT_EQ(plasma->gun().damage, 15);
    ChaingunGrunt* chain = dynamic_cast<ChaingunGrunt*>(findByIdName("chain"));
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->health, 60);
    EXPECT_EQ(player->health, playerHealth);

    gate = dynamic_cast<Spawner*>(findByIdName("gate"));
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->numspawned, made);
    EXPECT_EQ(gate->numalive, made);
    EXPECT_TRUE(gate->active);
    EXPECT_EQ(gate->children.size(), static_cast<size_t>(made)) << "its children found again through their owner id";
    EXPECT_NEAR(gate->nextspawn, gateNextSpawn, 0.01f);
    for (GameBody* child : gate->children) {
        EnemyBase* rocket = dynamic_cast<EnemyBase*>(child);
        ASSERT_NE(rocket, nullptr);
        EXPECT_EQ(rocket->type, "rocketgrunt");
        EXPECT_EQ(rocket->level, 2);
        EXPECT_EQ(rocket->owner, gate);
    }
    layer = dynamic_cast<EggLayer*>(findByIdName("layer"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->children.size(), eggs);
    EXPECT_EQ(layer->numalive, static_cast<int>(eggs));
    EXPECT_NEAR(layer->nextSpawn, layerNextSpawn, 0.01f);
    Bacteria* germ = dynamic_cast<Bacteria*>(findByIdName("germ"));
    ASSERT_NE(germ, nullptr);
    EXPECT_EQ(germ->touchDamage, 6) << "level 2's bite";

    // The fight goes on: the spawner keeps counting from where it was, up to three alive and
    // four made in all.
    play(3000);
    // Three seconds is ample for a delay of 1000, yet the count stops at three because all three
    // are alive.
    EXPECT_EQ(gate->numspawned, 3);
    // The death frees a place, and 1500 ms covers the delay, so the fourth comes out.
    gate->children.front()->takeDamage(100000, DamageType::railgun);
    play(1500);
    EXPECT_EQ(gate->numspawned, 4);
    // A place is free again, but four have been made, so nothing more may follow.
    gate->children.front()->takeDamage(100000, DamageType::railgun);
    play(3000);
    EXPECT_EQ(gate->numspawned, 4);
}

} // namespace
