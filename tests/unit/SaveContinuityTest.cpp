#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/SwarmMember.h"
#include "objects/enemies/Bacteria.h"
#include "objects/enemies/KamikazeGrunt.h"
#include "objects/enemies/Swarmer.h"
#include "unit/EnemyWorldFixture.h"

// An enemy caught in the middle of what it does is saved; the game plays on from there, then
// the save is loaded and the same stretch is played again. What the player sees and meets
// afterwards must be the same both times.

namespace {

using enemytest::attribute;
using enemytest::EnemyWorldTest;
using enemytest::levelObject;

class SaveContinuity;

struct Scene {
    const char* name;
    std::string objects;
    // Brings the enemy to the moment that is saved.
    std::function<void(SaveContinuity&)> before;
    // Played after the save, and again after the load.
    std::function<void(SaveContinuity&)> after;
    // How far an enemy may stand from where it stood in the run that was never saved
    // (offspring are set down at random spots).
    float slack;
    // The player's health may differ by a hit that falls one think earlier or later.
    int healthSlack = 0;
};

void PrintTo(const Scene& scene, std::ostream* os)
{
    *os << scene.name;
}

// What the player would notice of an enemy.
struct Seen {
    int id;
    std::string type;
    int level;
    int health;
    float x, y;
    int heading;
};

class SaveContinuity : public EnemyWorldTest, public ::testing::WithParamInterface<Scene> {
public:
    std::string arenaExtras() override { return GetParam().objects; }

    using EnemyWorldTest::holdPlayerAt;
    using EnemyWorldTest::play;
    using EnemyWorldTest::player;

    template <class Kind>
    Kind* only()
    {
        std::vector<Kind*> found = all<Kind>();
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : found.front();
    }

    // Every entity of the level but the player: enemies, their shots, offspring, drops.
    std::vector<Seen> look() const
    {
        std::vector<Seen> out;
        for (GameBody* body : all<GameBody>()) {
            if (!body->entity || body == player || body->type == "gib")
                continue;
            const EnemyBase* enemy = dynamic_cast<const EnemyBase*>(body);
            const int heading = body->vel.x > 1.0f ? 1 : (body->vel.x < -1.0f ? -1 : 0);
            out.push_back({body->autoid, body->type, enemy ? enemy->level : 0, body->health, body->pos.x, body->pos.y,
                           heading});
        }
        std::sort(out.begin(), out.end(), [](const Seen& a, const Seen& b) { return a.id < b.id; });
        return out;
    }
};

TEST_P(SaveContinuity, PlaysOnAfterALoadAsItDidWithoutOne)
{
    const Scene& scene = GetParam();
    ASSERT_NO_FATAL_FAILURE(scene.before(*this));
    saveAs("middle");
    const int nextId = gameInstance.nextBodyId;
    scene.after(*this);
    const std::vector<Seen> unsaved = look();
    const int unsavedHealth = player->health;

    run("loadgame middle");
    ASSERT_TRUE(gameInstance.levelLoaded);
    ASSERT_EQ(gameInstance.nextBodyId, nextId);
    scene.after(*this);
    const std::vector<Seen> loaded = look();

    EXPECT_NEAR(player->health, unsavedHealth, scene.healthSlack);
    ASSERT_EQ(loaded.size(), unsaved.size()) << "enemies in the level";
    for (size_t i = 0; i < loaded.size(); ++i) {
        SCOPED_TRACE(unsaved[i].type + " " + std::to_string(unsaved[i].id));
        EXPECT_EQ(loaded[i].type, unsaved[i].type);
        EXPECT_EQ(loaded[i].level, unsaved[i].level);
        EXPECT_EQ(loaded[i].health, unsaved[i].health);
        EXPECT_EQ(loaded[i].heading, unsaved[i].heading);
        EXPECT_NEAR(loaded[i].x, unsaved[i].x, scene.slack);
        EXPECT_NEAR(loaded[i].y, unsaved[i].y, scene.slack);
    }
}

const Scene kScenes[] = {
    // Its fuse lit at 55 units, the player steps out of sight; back in sight at 200 units the
    // burning fuse sets it off at once.
    {"KamikazeWithItsFuseLit",
     levelObject("kamikazegrunt", "boom", 600, 4, 16, 16, true, "", 100),
     [](SaveContinuity& t) {
         KamikazeGrunt* grunt = t.only<KamikazeGrunt>();
         ASSERT_NE(grunt, nullptr);
         for (int i = 0; i < 20 && !(grunt->fuseEnd > gameTime()); ++i) {
             t.holdPlayerAt(grunt->pos.x - 55);
             t.play(25);
         }
         ASSERT_GT(grunt->fuseEnd, gameTime()) << "the fuse is lit";
         ASSERT_FALSE(grunt->exploded);
         t.holdPlayerAt(grunt->pos.x + 1000);
         t.play(300);
         ASSERT_FALSE(grunt->exploded);
     },
     [](SaveContinuity& t) {
         KamikazeGrunt* grunt = t.only<KamikazeGrunt>();
         if (grunt)
             t.holdPlayerAt(grunt->pos.x - 200);
         t.play(300);
     },
     2.0f},
    // Seen for a second, the germ has its split coming; the player leaves and it splits anyway.
    {"GermAboutToSplit",
     levelObject("bacteria", "germ", 1000, 100, 16, 16, true, "", 100),
     [](SaveContinuity& t) {
         t.holdPlayerAt(800);
         t.play(1000);
         Bacteria* germ = t.only<Bacteria>();
         ASSERT_NE(germ, nullptr);
         ASSERT_TRUE(germ->splitPending);
         t.holdPlayerAt(-350);
         t.play(200);
     },
     [](SaveContinuity& t) { t.play(2500); },
     45.0f},
    // In its sights for 600 ms: the turret's first shot comes 400 ms after the save (so near
    // that its spread cannot miss).
    {"TurretWithATarget",
     levelObject("turret", "gun", 800, 4, 16, 16, true, "", 100),
     [](SaveContinuity& t) {
         t.holdPlayerAt(750);
         t.play(600);
         EXPECT_EQ(t.player->health, 1000);
     },
     [](SaveContinuity& t) { t.play(700); },
     2.0f},
    {"ElectroTowerWithATarget",
     levelObject("electrotower", "zap", 800, 30, 16, 16, true, "", 100),
     [](SaveContinuity& t) {
         t.player->health = t.player->maxhealth = 100000;
         t.holdPlayerAt(748);
         t.play(300);
         EXPECT_EQ(t.player->health, 100000);
     },
     [](SaveContinuity& t) { t.play(400); },
     2.0f, 500},
    // Patrolling far from the player: saved heading left, 900 ms before its next turn.
    {"DestroyerOnPatrol",
     levelObject("destroyer", "tank", 1500, 4, 32, 32, true, attribute("level", "1"), 100),
     [](SaveContinuity& t) { t.play(1100); },
     [](SaveContinuity& t) { t.play(1500); },
     6.0f},
    {"ShotgunGruntOnPatrol",
     levelObject("shotgungrunt", "grunt", 1200, 4, 16, 16, true, attribute("level", "1"), 100),
     [](SaveContinuity& t) { t.play(1100); },
     [](SaveContinuity& t) { t.play(1500); },
     6.0f},
    // Six seconds into its seven: it dies of age a second after the save, loaded or not (the
    // load took its life from the clock of the run before, here 1.5 s on).
    {"SwarmerNearTheEndOfItsLife",
     levelObject("swarmer", "biter", 600, 60, 8, 8, true, attribute("level", "1"), 100),
     [](SaveContinuity& t) {
         t.play(6000);
         ASSERT_NE(t.only<Swarmer>(), nullptr);
     },
     [](SaveContinuity& t) { t.play(1500); },
     2.0f},
};

// An enemy 150 units ahead of the player for a second before the save, 1.5 s after it.
Scene fight(const char* name, const std::string& type, float w = 16, float h = 16, float y = 4, float slack = 2)
{
    return {name, levelObject(type, "foe", 600, y, w, h, true, attribute("level", "1"), 100),
            [](SaveContinuity& t) {
                t.player->health = t.player->maxhealth = 100000;
                t.holdPlayerAt(450);
                t.play(1000);
            },
            [](SaveContinuity& t) { t.play(1500); }, slack, 0};
}

// The sniper and the chaingun grunt aim with random errors, which the two runs draw
// differently: they are left out.
const Scene kFights[] = {
    fight("MeleeGrunt", "meleegrunt"), fight("RocketGrunt", "rocketgrunt"),
    fight("PlasmaGrunt", "plasmagrunt"), fight("SpawnerGrunt", "spawnergrunt"), fight("EggLayer", "egglayer", 32, 32, 100, 12),
    fight("Swarmer", "swarmer", 16, 16, 60), fight("ProximityGrenade", "proxygrenade"), fight("Friendly", "friendly", 16, 16, 60),
    fight("Engineer", "engineer"), fight("SearchLight", "searchlight", 16, 16, 120), fight("BallOfDeath", "ballofdeath", 32, 32, 60),
    fight("BlockBoss", "blockboss", 64, 64, 4),
};

class SavedDrones : public EnemyWorldTest {};

// Drones released at the top swarm level strike for 40; loaded, they struck for the 5 of a drone
// the factory makes, and all at once, whatever their last strike had left them to wait.
TEST_F(SavedDrones, StrikeAsHardAndAsSoonAfterALoad)
{
    player->properties.swarmLevel = 5;
    holdPlayerAt(450);
    player->inventory.fire(player, player->pos, Vector(1, 0, 0), gameTime(), 10);
    std::vector<SwarmMember*> drones = all<SwarmMember>();
    ASSERT_EQ(drones.size(), 5u);
    for (size_t i = 0; i < drones.size(); ++i) {
        ASSERT_EQ(drones[i]->meleeWeapon.damage, 40);
        drones[i]->meleeWeapon.nextFireTime = gameTime() + 100.0f * static_cast<float>(i + 3);
    }
    saveAs("drones");
    std::vector<float> waits;
    for (SwarmMember* drone : drones)
        waits.push_back(drone->meleeWeapon.nextFireTime - gameTime());

    run("loadgame drones");
    ASSERT_TRUE(gameInstance.levelLoaded);
    drones = all<SwarmMember>();
    ASSERT_EQ(drones.size(), waits.size());
    for (size_t i = 0; i < drones.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drones[i]->meleeWeapon.damage, 40);
        EXPECT_NEAR(drones[i]->meleeWeapon.nextFireTime - gameTime(), waits[i], 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Fights, SaveContinuity, ::testing::ValuesIn(kFights),
                         [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Moments, SaveContinuity, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

} // namespace
