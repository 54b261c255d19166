// Every enemy kind and level object in an arena of its own, read from a level file, played
// for minutes of game time: the player stands by it, flies around it and fires every weapon
// at it. After each world step nothing may hold a NaN or fly off for ever, nothing may grow
// without bound, dead bodies must leave, health must stay within its limits, and the kinds
// that attack must hurt a player they can reach.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gameplay/GameplayInput.h"
#include "gameplay/GameplaySingleton.h"
#include "presentation/fx/ParticleManager.h"
#include "unit/EnemyWorldFixture.h"

namespace {

using enemytest::attribute;

// A rectangle with its bottom-left corner at (x, y), with level parameters and targets.
std::string object(const std::string& type, const std::string& idname, float x, float y, float w, float h,
                   bool solid, const std::map<std::string, std::string>& params = {},
                   const std::string& targets = "", float mass = 0)
{
    std::string attributes;
    for (const auto& p : params)
        attributes += attribute(p.first, p.second);
    return enemytest::levelObject(type, idname, x, y, w, h, solid, attributes, mass, targets);
}

struct Arena {
    const char* name;
    // The objects besides the floor, walls and the start.
    std::string objects;
    // Where the kind under test stands; the player keeps to its left.
    float x;
    float y;
    // The kind hurts a player who stands in its reach.
    bool attacks;
    // How far to the kind's left the player stands.
    float stand = 120;
    // The body "kind" is a door that must be shut again once nothing sets it off.
    bool shutsAgain = false;
    // The floor has a pit from x - 100 to x + 100 under the kind.
    bool pit = false;
};

const float kMass = 100;

std::vector<Arena> arenas()
{
    auto enemy = [](const std::string& type, float x, float y, float size = 24,
                    std::map<std::string, std::string> params = {}, float mass = kMass,
                    const std::string& idname = "kind", const std::string& targets = "") {
        params.emplace("level", "1");
        return object(type, idname, x - size / 2, y, size, size, true, params, targets, mass);
    };
    std::vector<Arena> list = {
        {"meleegrunt", enemy("meleegrunt", 200, 0), 200, 12, true},
        {"plasmagrunt", enemy("plasmagrunt", 200, 0, 24, {{"level", "2"}}), 200, 12, true},
        {"shotgungrunt", enemy("shotgungrunt", 200, 0), 200, 12, true},
        {"rocketgrunt", enemy("rocketgrunt", 200, 0), 200, 12, true},
        {"chaingungrunt", enemy("chaingungrunt", 200, 0), 200, 12, true},
        {"sniper", enemy("sniper", 200, 0), 200, 12, true},
        {"kamikazegrunt", enemy("kamikazegrunt", 200, 0), 200, 12, true},
        {"spawnergrunt", enemy("spawnergrunt", 200, 0, 24, {{"maxalive", "3"}, {"spawndelay", "3000"},
                                                             {"spawntype", "swarmer"}}),
         200, 12, true},
        {"bacteria", enemy("bacteria", 200, 0), 200, 12, true},
        {"egglayer", enemy("egglayer", 200, 0), 200, 12, true},
        {"egg", enemy("egg", 200, 0), 200, 12, true},
        {"swarmer", enemy("swarmer", 200, 20), 200, 32, true},
        {"turret", enemy("turret", 200, 0, 24, {}, 0), 200, 12, true},
        {"electrotower", enemy("electrotower", 150, 0, 32, {}, 0), 150, 16, true, 60},
        {"searchlight",
         enemy("searchlight", 200, 100, 24,
               {{"startangle", "0"}, {"minangle", "-40"}, {"endangle", "40"}, {"speed", "30"}, {"conelength", "210"},
                {"conewidth", "50"}, {"untriggertimer", "4000"}, {"timepaused", "800"}},
               0, "kind", "alarm") +
             object("spawner", "alarm", 300, 40, 16, 16, false,
                    {{"spawnedtype", "chaingungrunt"}, {"maxalive", "2"}, {"maxspawned", "4"}, {"spawndelay", "2500"}}),
         200, 112, true},
        {"proxygrenade", enemy("proxygrenade", 200, 0, 16, {}, 10), 200, 8, true, 60},
        {"machines", enemy("harddrive", 300, 0, 32, {{"health", "300"}}, 0, "drive") +
                         enemy("cpu", 400, 0, 32, {{"health", "400"}}, 0, "cpu", "gate") +
                         enemy("engineer", 350, 12, 24, {}, kMass, "kind") +
                         object("door", "gate", 600, 0, 32, 200, true,
                                {{"openoffset", "0,190,0"}, {"speed", "120"}, {"timeopen", "0"}}),
         350, 24, false},
        {"friendly", enemy("friendly", 60, 40, 16, {}, 10) + enemy("chaingungrunt", 400, 0, 24, {}, kMass, "grunt"),
         60, 48, false},
        {"ballofdeath",
         enemy("ballofdeath", 200, 8, 32, {{"openoffset", "0,150,0"}, {"speed", "90"}, {"timeopen", "700"}}, 0),
         200, 24, false},
        {"destroyer", enemy("destroyer", 300, 0, 32), 300, 16, true},
        {"blockboss",
         object("bossblock", "b0", 284, 0, 32, 32, true, {{"blocktype", "0"}}, "", kMass) +
             object("bossblock", "b1", 244, 0, 32, 32, true, {{"blocktype", "1"}}, "", kMass) +
             object("bossblock", "b2", 204, 0, 32, 32, true, {{"blocktype", "2"}}, "", kMass) +
             enemy("blockboss", 560, 4, 64, {{"adds1", "west"}, {"adds2", "east"}}, 500) +
             object("spawner", "west", 120, 300, 16, 16, false,
                    {{"spawnedtype", "meleegrunt"}, {"maxalive", "2"}, {"maxspawned", "6"}, {"spawndelay", "1500"}}) +
             object("spawner", "east", 1000, 300, 16, 16, false,
                    {{"spawnedtype", "shotgungrunt"}, {"maxalive", "2"}, {"maxspawned", "6"}, {"spawndelay", "1500"}}),
         560, 36, false},
        // Stronger levels and more lives.
        {"chaingungrunt5", enemy("chaingungrunt", 200, 0, 24, {{"level", "5"}}), 200, 12, true},
        {"rocketgrunt3", enemy("rocketgrunt", 200, 0, 24, {{"level", "3"}}), 200, 12, true},
        {"kamikazegrunt2", enemy("kamikazegrunt", 200, 0, 24, {{"level", "2"}}), 200, 12, true},
        {"egg2", enemy("egg", 200, 0, 24, {{"level", "2"}}), 200, 12, true},
        {"meleegrunt3lives", enemy("meleegrunt", 200, 0, 24, {{"lives", "3"}}), 200, 12, true},
        {"turret3lives", enemy("turret", 200, 0, 24, {{"lives", "3"}}, 0), 200, 12, true},
        // A crowd whose blasts and deaths set each other off.
        {"crowd", enemy("kamikazegrunt", 160, 0, 24, {}, kMass, "k1") + enemy("kamikazegrunt", 190, 0, 24, {}, kMass, "k2") +
                      object("explodingbarrel", "b1", 210, 0, 24, 32, true, {}, "", kMass) +
                      object("explodingbarrel", "b2", 236, 0, 24, 32, true, {}, "", kMass) +
                      enemy("proxygrenade", 260, 0, 16, {}, 10, "m1") + enemy("proxygrenade", 280, 0, 16, {}, 10, "m2") +
                      enemy("bacteria", 300, 0, 24, {}, kMass, "bac") + enemy("egglayer", 340, 0, 24, {}, kMass, "lay") +
                      enemy("spawnergrunt", 380, 0, 24, {{"maxalive", "3"}, {"spawndelay", "1000"}, {"spawntype", "kamikazegrunt"}},
                            kMass, "kind") +
                      enemy("friendly", 120, 40, 16, {}, 10, "ally") + enemy("electrotower", 420, 0, 32, {}, 0, "tower"),
         300, 12, true},
        // Over a pit, where what the kinds drop and lay falls out of the level.
        {"egglayerpit", enemy("egglayer", 200, 60), 200, 72, true, 120, false, true},
        {"spawnergruntpit", enemy("spawnergrunt", 200, 60, 24, {{"maxalive", "3"}, {"spawndelay", "1000"},
                                                                 {"spawntype", "meleegrunt"}}),
         200, 72, true, 120, false, true},
        // Level objects, each with what sets it off.
        {"door", object("door", "kind", 200, 0, 32, 120, true, {{"openoffset", "0,160"}, {"speed", "150"},
                                                                {"timeopen", "500"}}) +
                     object("trigger", "wire", 120, 0, 40, 60, false, {{"untriggertimer", "1000"}}, "kind"),
         200, 60, false, 120, true},
        {"alphadoor", object("alphadoor", "kind", 200, 0, 32, 120, true, {{"timeopen", "800"}}) +
                          object("switch", "switch", 140, 0, 16, 16, false, {}, "kind"),
         200, 60, false, 120, true},
        {"spawner", object("spawner", "kind", 300, 40, 16, 16, false,
                           {{"spawnedtype", "meleegrunt"}, {"maxalive", "3"}, {"spawndelay", "500"}}) +
                        object("trigger", "wire", 100, 0, 300, 100, false, {{"untriggertimer", "1000"}}, "kind"),
         300, 48, true},
        {"wavecontroller", object("wavecontroller", "kind", 100, 100, 16, 16, false, {{"wavefile", "data/waves/soak.xml"}}) +
                               object("spawner", "left", 300, 40, 16, 16, false,
                                      {{"spawnedtype", "shotgungrunt"}, {"maxalive", "2"}, {"spawndelay", "400"}}) +
                               object("trigger", "wire", 160, 0, 40, 100, false, {{"untriggertimer", "500"}}, "kind"),
         300, 48, true},
        // The trigger family and what it sets off: a battery pushed into its slot, a checkpoint
        // (which saves), messages, sounds, texts, a triggered jump pad, a target group, the race.
        {"triggers",
         object("battery", "battery", 150, 0, 16, 16, true, {}, "", 10) +
             object("batteryslot", "slot", 260, 0, 24, 24, false, {}, "group") +
             object("targetgroup", "group", 100, 200, 16, 16, false, {}, "msg,pad,sound,steam") +
             object("messagebody", "msg", 100, 220, 16, 16, false, {{"message", "The slot is full."}}) +
             object("messengerbody", "messenger", 120, 220, 16, 16, false, {{"message", "Alarm!"}}) +
             object("triggeredjumppad", "pad", 300, 0, 32, 8, true, {{"speed", "0,200"}, {"untriggertimer", "2000"}}) +
             object("soundbody", "sound", 140, 220, 16, 16, false, {{"sound", "data/sounds/events/On3.wav"}}) +
             object("particlesystembody", "steam", 340, 0, 16, 16, false,
                    {{"on", "false"}, {"reverttimer", "3000"}, {"systemid", "steamvent"}}) +
             object("textbody", "text", 380, 60, 16, 16, false, {{"size", "14"}, {"text", "VAULT"}}) +
             object("checkpoint", "check", 180, 0, 30, 60, false, {{"triggeronce", "true"}}) +
             object("trigger", "wire", 60, 0, 40, 60, false, {{"untriggertimer", "800"}}, "messenger,group") +
             object("racestart", "rs", 400, 0, 20, 60, false, {{"untriggertimer", "1000"}}) +
             object("racecheckpoint", "rc", 440, 0, 20, 60, false, {{"untriggertimer", "1000"}}) +
             object("raceend", "re", 480, 0, 20, 60, false, {{"untriggertimer", "1000"}}) +
             object("raceblock", "block1", 420, 0, 24, 24, true, {}, "", kMass) +
             object("raceendblock", "reb", 520, 0, 30, 60, false, {{"blocks", "block1"}, {"untriggertimer", "4000"}}) +
             object("racereset", "rr", 560, 0, 20, 60, false, {{"untriggertimer", "2000"}}) +
             enemy("meleegrunt", 600, 0),
         200, 12, false},
        {"pickups",
         object("health", "h", 120, 0, 16, 16, false) + object("quickhealth", "qh", 140, 0, 16, 16, false) +
             object("megahealth", "mh", 160, 0, 16, 16, false) + object("armour", "a", 180, 0, 16, 16, false) +
             object("quickarmour", "qa", 200, 0, 16, 16, false) + object("quad", "q", 220, 0, 16, 16, false) +
             object("megaquad", "mq", 240, 0, 16, 16, false) + object("invincibility", "i", 260, 0, 16, 16, false) +
             object("screenwiper", "sw", 280, 0, 16, 16, false) + object("cashpickup", "c", 300, 0, 16, 16, false) +
             object("rocketlauncher", "w", 320, 0, 16, 16, false, {{"weapontype", "rocketlauncher"}}) +
             object("shotgunammo", "am", 340, 0, 16, 16, false, {{"ammotype", "shotgun"}}) +
             enemy("meleegrunt", 380, 0),
         240, 8, false},
        {"hazards",
         object("explodingbarrel", "barrel", 200, 0, 24, 32, true, {}, "", kMass) +
             object("explodingbarrel", "barrel2", 230, 0, 24, 32, true, {}, "", kMass) +
             object("attractor", "pull", 300, 0, 60, 60, false, {{"force", "12"}, {"radius", "220"}}) +
             object("electrogrid", "grid", 400, 0, 20, 80, false,
                    {{"on", "true"}, {"pain", "20"}, {"timeoff", "1500"}, {"timeon", "2000"}}) +
             object("water", "water", 460, 0, 80, 60, false) + object("lava", "lava", 560, 0, 60, 30, false) +
             object("painbody", "pain", 640, 0, 40, 40, false, {{"on", "true"}, {"pain", "5"}, {"reverttimer", "3000"}}) +
             object("jumppad", "pad", 700, 0, 32, 8, true, {{"speed", "-60,230"}}) +
             object("teleporter", "tele", 760, 0, 32, 32, false, {}, "there") +
             object("namedpoint", "there", 100, 60, 16, 16, false) + enemy("meleegrunt", 500, 0),
         300, 30, false},
    };
    return list;
}

class LongPlay : public enemytest::EnemyWorldTest, public ::testing::WithParamInterface<size_t> {
protected:
    void prepare() override
    {
        writeFile("maps/arena.xml", enemytest::arenaLevel());
        writeFile("data/waves/soak.xml",
                  "<?xml version=\"1.0\" ?>\n<wave>\n<event time=\"500\" target=\"left\"/>\n"
                  "<event time=\"4000\" target=\"left\"/>\n</wave>\n");
        {
            const Arena a = arenas()[GetParam()];
            // Walls at both ends keep what walks and bounces inside the arena.
            const std::string floor =
                a.pit ? enemytest::levelObject("default", "floor", -400, -40, a.x - 100 + 400, 40) +
                            enemytest::levelObject("default", "floor2", a.x + 100, -40, 2400 - a.x - 100, 40)
                      : enemytest::levelObject("default", "floor", -400, -40, 2800, 40);
            const std::string level =
                "<Level><Objects>" + floor +
                enemytest::levelObject("default", "west", -440, -40, 40, 800) +
                enemytest::levelObject("default", "east", 2400, -40, 40, 800) +
                enemytest::levelObject("spawnpoint", "start", 0, 0, 16, 16, false, attribute("startpoint", "true")) +
                a.objects + "</Objects></Level>";
            writeFile("maps/soak.xml", level);
        }
    }

    void TearDown() override
    {
        // A failure in the middle of firing must not leave the key down for later tests.
        playerKeyStates = PlayerKeyStates();
        enemytest::EnemyWorldTest::TearDown();
    }

    // One world step of 25 ms, and a drawn frame now and then.
    void step(int count)
    {
        ticks += 25.0f;
        if (count % 40 == 0) {
            gameInstance.runFrame();
        } else {
            gameInstance.updateTicks();
            gameInstance.updateWorld();
        }
    }

    static bool finite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    // What must hold after every step; a failure names the body.
    void check(const std::string& phase)
    {
        const float now = gameTime();
        ASSERT_LT(gameInstance.bodies.size(), 600u) << phase << ": bodies without bound";
        ASSERT_LT(particleManager.systems.size(), 4000u) << phase << ": particle systems without bound";
        std::set<Body*> live(gameInstance.bodies.begin(), gameInstance.bodies.end());
        for (Body* body : gameInstance.activeBodies)
            ASSERT_TRUE(live.count(body)) << phase << ": an active body left the body list: " << body->type;
        for (Body* body : gameInstance.bodies) {
            const std::string what = phase + ": " + body->type + " \"" + body->idname + "\" #" +
                                     std::to_string(body->autoid);
            ASSERT_TRUE(finite(body->pos)) << what << " at " << body->pos.x << "," << body->pos.y;
            ASSERT_TRUE(finite(body->vel)) << what << " moving " << body->vel.x << "," << body->vel.y;
            if (!body->cancleanup) {
                ASSERT_LT(std::fabs(body->pos.x), 20000.0f) << what << " left the world";
                ASSERT_LT(std::fabs(body->pos.y), 20000.0f) << what << " left the world";
            }
            // A body marked for removal is gone after the next step.
            const Key key(body, body->autoid);
            if (body->cancleanup)
                ASSERT_FALSE(marked.count(key) && marked[key] < now - 60.0f) << what << " was never removed";
            else
                marked.erase(key);
            if (body->cancleanup && !marked.count(key))
                marked[key] = now;

            GameBody* g = dynamic_cast<GameBody*>(body);
            if (!g || body == player)
                continue;
            auto found = watched.find(key);
            if (found == watched.end()) {
                watched[key] = g->health;
                continue;
            }
            const int cap = std::max(found->second, std::max(g->maxhealth, g->initialhealth));
            EXPECT_LE(g->health, cap) << what << " above its maximum";
            if (g->takedamage && !g->dying && !g->inlimbo && !g->cancleanup) {
                ASSERT_GT(g->health, 0) << what << " lives on with no health";
            }
        }
    }

    // Keeps the player alive for the whole run, noting every time he was hurt.
    void tendPlayer()
    {
        if (player->health < lastHealth)
            ++hurt;
        if (player->health < 5000) {
            player->health = 10000;
            player->maxhealth = 10000;
        }
        lastHealth = player->health;
    }

    void aimAt(float x, float y)
    {
        Vector d(x - player->pos.x, y - player->pos.y, 0);
        if (d.normalise() > 0.0f)
            player->aimDirection = d;
    }

    // A body by its address and id: a new body may take a deleted one's address.
    using Key = std::pair<Body*, int>;
    // When each body was first seen marked for removal.
    std::map<Key, float> marked;
    // Each body's health when first seen.
    std::map<Key, int> watched;
    int hurt = 0;
    int lastHealth = 0;
};

TEST_P(LongPlay, StandingMovingAndFiringForMinutes)
{
    const Arena a = arenas()[GetParam()];
    run("map soak");
    ASSERT_TRUE(gameInstance.levelLoaded);
    player->inventory.giveAllWithMaxAmmo();
    player->health = player->maxhealth = 10000;
    lastHealth = player->health;
    Vector doorStart;
    if (Body* door = findByIdName("kind"))
        doorStart = door->pos;
    int count = 0;
    // Standing a little to the kind's left for 30 s.
    for (int i = 0; i < 1200; ++i) {
        if (i % 200 == 0)
            holdPlayerAt(a.x - a.stand, 8);
        step(++count);
        tendPlayer();
        ASSERT_NO_FATAL_FAILURE(check("standing"));
    }
    if (a.attacks) {
        EXPECT_GT(hurt, 0) << "the kind never hurt the player standing in its reach";
    }
    // Flying round it for 30 s.
    for (int i = 0; i < 1200; ++i) {
        const float t = i * 0.025f;
        const float wx = a.x + 160.0f * std::cos(t * 0.7f);
        const float wy = a.y + 40.0f + 60.0f * std::sin(t * 1.3f);
        Vector d(wx - player->pos.x, wy - player->pos.y, 0);
        const float length = d.normalise();
        player->vel = d * std::min(200.0f, length * 4.0f);
        step(++count);
        tendPlayer();
        ASSERT_NO_FATAL_FAILURE(check("moving"));
    }
    // Every weapon in turn for 4 s each at the kind.
    for (int slot = kInventoryFirstSlot; slot <= kInventoryLastWeaponSlot; ++slot) {
        if (!player->inventory.weaponAt(slot))
            continue;
        player->inventory.selectWeapon(slot);
        for (int i = 0; i < 160; ++i) {
            if (i % 40 == 0)
                holdPlayerAt(a.x - 100, a.y);
            aimAt(a.x, a.y);
            playerKeyStates.attack = i % 60 < 50;
            step(++count);
            tendPlayer();
            ASSERT_NO_FATAL_FAILURE(check("firing slot " + std::to_string(slot)));
        }
    }
    playerKeyStates.attack = false;
    // What is left goes on for 30 s with the player standing away from it all.
    for (int i = 0; i < 1200; ++i) {
        if (i % 200 == 0)
            holdPlayerAt(-300, 8);
        step(++count);
        tendPlayer();
        ASSERT_NO_FATAL_FAILURE(check("after"));
    }
    if (a.shutsAgain) {
        Body* door = findByIdName("kind");
        ASSERT_NE(door, nullptr);
        EXPECT_TRUE(door->solid && door->visible) << "the door stays open";
        EXPECT_NEAR(door->pos.x, doorStart.x, 0.01f) << "the door is not back where it started";
        EXPECT_NEAR(door->pos.y, doorStart.y, 0.01f) << "the door is not back where it started";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LongPlay, ::testing::Range<size_t>(0, arenas().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(arenas()[info.param].name);
                         });

} // namespace
