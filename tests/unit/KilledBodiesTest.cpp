// A body killed during a step (by the player's shot, a blast, another body's think) waits
// for removal at the end of that step; it must not think again in between: no last shot,
// no egg or swarmer from a dead parent.

#include <gtest/gtest.h>

#include <string>

#include "objects/enemies/ChaingunGrunt.h"
#include "objects/enemies/Egg.h"
#include "objects/enemies/EggLayer.h"
#include "objects/enemies/SpawnerGrunt.h"
#include "objects/enemies/Swarmer.h"
#include "unit/EnemyWorldFixture.h"

namespace {

class KilledBodies : public enemytest::EnemyWorldTest {};

TEST_F(KilledBodies, AnEnemyKilledBeforeItsThinkDoesNothingMore)
{
    struct Case {
        const char* type;
    };
    const Case cases[] = {{"spawnergrunt"}, {"egglayer"}, {"chaingungrunt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        holdPlayerAt(8);
        player->health = 1000;
        EnemyBase* enemy = spawn<EnemyBase>(c.type, 120, 12, 2);
        ASSERT_NE(enemy, nullptr);
        play(1000);
        // Ready for everything it does: offspring due, the player in sight and in reach.
        if (SpawningEnemy* parent = dynamic_cast<SpawningEnemy*>(enemy)) {
            parent->maxalive = 10;
            parent->nextSpawn = 0;
        }
        const size_t swarmers = all<Swarmer>().size();
        const size_t eggs = all<Egg>().size();
        const int health = player->health;
        enemy->health = 1;
        enemy->nextthink = 0;
        if (GunGrunt* grunt = dynamic_cast<GunGrunt*>(enemy))
            grunt->weapon->nextFireTime = 0;
        // Killed between steps, as the player's shots are at the start of a frame.
        enemy->takeDamage(100, DamageType::chaingun);
        ASSERT_TRUE(enemy->cancleanup);
        holdPlayerAt(8);
        frame();
        EXPECT_FALSE(alive(enemy));
        EXPECT_EQ(all<Swarmer>().size(), swarmers) << "a dead spawner grunt sent out a swarmer";
        EXPECT_EQ(all<Egg>().size(), eggs) << "a dead egg layer laid an egg";
        EXPECT_EQ(player->health, health) << "a dead grunt fired at the player";
        play(300);
    }
}

} // namespace
