// What drops out of the bottom of a level (over a pit or past its edge), and shots that miss
// into the open, leave the world instead of flying on for the rest of the level. Enemies far
// from the player hang still, so only what moves everywhere (cash, eggs, shots) can.

#include <gtest/gtest.h>

#include <set>

#include "gameplay/CombatHelpers.h"
#include "gameplay/weapons/PlasmaPistolWeapon.h"
#include "gameplay/weapons/Projectile.h"
#include "objects/CashPickup.h"
#include "objects/enemies/Egg.h"
#include "objects/enemies/EggLayer.h"
#include "unit/EnemyWorldFixture.h"

namespace {

class FallenBodies : public enemytest::EnemyWorldTest {
protected:
    // Past the floor's east end, above the level's lowest point.
    static constexpr float kPastTheEdge = 3000.0f;

    float lowestY() const { return gameInstance.quadTree.centre.y - gameInstance.quadTree.halfSize; }
};

TEST_F(FallenBodies, CashThatFallsOutOfTheLevelIsRemoved)
{
    dropCash(3, 150, 200, Vector(kPastTheEdge, 100, 0));
    ASSERT_EQ(all<CashPickup>().size(), 3u);
    // Falling from 100 to below the level takes a few seconds at the default gravity.
    for (int i = 0; i < 600 && !all<CashPickup>().empty(); ++i) {
        holdPlayerAt(8);
        frame();
    }
    EXPECT_TRUE(all<CashPickup>().empty()) << "cash falls on for ever";
    for (Body* body : gameInstance.bodies)
        EXPECT_GT(body->pos.y, lowestY() - 1000.0f) << body->type << " is still falling";
}

TEST_F(FallenBodies, CashOnTheFloorAndCashThrownUpStay)
{
    // Thrown at random, cash slides and bounces up to some 800 units, and only what lies within
    // 800 units of the player moves: with the player at 1000 and the cash at 1300 no draw can run
    // it off either end of the floor (from x = 400 with the player at the start a few ran it off
    // the west end, and out of the level, as they should).
    holdPlayerAt(1000);
    dropCash(4, 150, 200, Vector(1300, 40, 0));
    // Thrown far above the level: out of its tree for a while, and back down again.
    Body* high = nullptr;
    dropCash(1, 0, 0, Vector(1300, 1000, 0));
    for (CashPickup* cash : all<CashPickup>()) {
        if (cash->pos.y > 900)
            high = cash;
    }
    ASSERT_NE(high, nullptr);
    high->vel.setXYZ(0, 900, 0);
    play(30000);
    EXPECT_EQ(all<CashPickup>().size(), 5u);
    EXPECT_LT(high->pos.y, 100.0f) << "the cash thrown up has come down onto the floor";
}

// Eggs that roll off the edge give their places back, so the layer goes on laying.
TEST_F(FallenBodies, AnEggLayerBeyondTheEdgeKeepsLaying)
{
    EggLayer* layer = spawn<EggLayer>("egglayer", kPastTheEdge, 100);
    ASSERT_NE(layer, nullptr);
    std::set<int> eggs;
    for (int i = 0; i < 300; ++i) {
        holdPlayerAt(8);
        layer->setPosition(Vector(kPastTheEdge, 100, 0));
        frame(100);
        for (Egg* egg : all<Egg>())
            eggs.insert(egg->autoid);
        ASSERT_LE(layer->numalive, layer->maxalive);
    }
    EXPECT_GT(eggs.size(), 6u) << "the layer stopped laying once its eggs had fallen away";
    for (Egg* egg : all<Egg>())
        EXPECT_GT(egg->pos.y, lowestY() - 1000.0f) << "an egg is still falling";
}

// Rockets and bolts shot into the open sky above the arena; grenades end by their fuse.
TEST_F(FallenBodies, ShotsIntoTheSkyLeaveTheWorld)
{
    player->inventory.giveAllWithMaxAmmo();
    PlasmaPistolWeapon pistol;
    pistol.damage = 8;
    for (const bool rockets : {true, false}) {
        SCOPED_TRACE(rockets ? "rockets" : "plasma bolts");
        Vector up(0.3f, 1, 0);
        up.normalise();
        for (int i = 0; i < 20; ++i) {
            holdPlayerAt(8);
            if (rockets)
                player->inventory.fire(player, player->pos, up, gameTime(), 7);
            else
                pistol.fire(player, player->pos, up, gameTime());
            frame();
        }
        ASSERT_FALSE(all<Projectile>().empty()) << "nothing was fired";
        // The arena's tree ends some 1400 units up; the slower shots fly 300 units a second.
        for (int i = 0; i < 800 && !all<Projectile>().empty(); ++i) {
            holdPlayerAt(8);
            frame();
        }
        for (Projectile* shot : all<Projectile>())
            ADD_FAILURE() << shot->type << " still flies at " << shot->pos.y;
    }
}

} // namespace
