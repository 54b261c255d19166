#include <gtest/gtest.h>

#include <SDL/SDL_mixer.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gameplay/SwarmMember.h"
#include "gameplay/weapons/FireableWeapon.h"
#include "gameplay/weapons/GrappleProjectile.h"
#include "gameplay/weapons/GrappleWeapon.h"
#include "gameplay/weapons/LightningWeapon.h"
#include "gameplay/weapons/PlasmaPistolWeapon.h"
#include "gameplay/weapons/Projectile.h"
#include "objects/enemies/ElectroTower.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "support/DamageRecordingBody.h"
#include "unit/EnemyWorldFixture.h"

// The player's weapons in the real running game: a real level through the level reader, the
// real rules, real SDL_mixer on the dummy driver, save games written and read back.

namespace {

using enemytest::attribute;

std::string object(const std::string& type, const std::string& idname, float x, float y, float w, float h,
                   const std::string& attributes = "")
{
    return enemytest::levelObject(type, idname, x, y, w, h, true, attributes);
}

// A floor, the start, a closed door at x 100 and a sealed clip wall at x 300, both reaching
// from the floor to well above the player.
std::string armouryLevel()
{
    return "<Level><Objects>" + object("default", "floor", -400, -40, 1200, 40) +
           object("spawnpoint", "start", 0, 0, 16, 16, attribute("startpoint", "true")) +
           object("door", "gate", 100, 0, 16, 200,
                  attribute("openoffset", "0,200") + attribute("speed", "100") + attribute("timeopen", "0")) +
           object("clip", "seal", 300, 0, 16, 200) + "</Objects></Level>";
}

// A floor, the start and a friendly fighter.
std::string escortLevel()
{
    return "<Level><Objects>" + object("default", "floor", -400, -40, 1200, 40) +
           object("spawnpoint", "start", 0, 0, 16, 16, attribute("startpoint", "true")) +
           object("friendly", "buddy", 60, 0, 16, 16) + "</Objects></Level>";
}

// A floor, the start and a thin wall just right of it, as a room's side.
std::string closetLevel()
{
    return "<Level><Objects>" + object("default", "floor", -400, -40, 1200, 40) +
           enemytest::levelObject("spawnpoint", "start", 0, 0, 16, 16, false, attribute("startpoint", "true")) +
           object("default", "side", 30, 0, 12, 300) + "</Objects></Level>";
}

// A floor and the start far from the world's origin.
std::string outpostLevel()
{
    return "<Level><Objects>" + object("default", "floor", 5000, -40, 1200, 40) +
           enemytest::levelObject("spawnpoint", "start", 5500, 0, 16, 16, false, attribute("startpoint", "true")) +
           "</Objects></Level>";
}

// A floor, the start and an electro tower.
std::string towerLevel()
{
    return "<Level><Objects>" + object("default", "floor", -400, -40, 1200, 40) +
           object("spawnpoint", "start", 0, 0, 16, 16, attribute("startpoint", "true")) +
           object("electrotower", "tower", 300, 0, 32, 64) + "</Objects></Level>";
}

class WeaponPlayTest : public RunningGameTest {
protected:
    void prepare() override
    {
        writeFile("maps/armoury.xml", armouryLevel());
        writeFile("maps/towerroom.xml", towerLevel());
        writeFile("maps/escort.xml", escortLevel());
        writeFile("maps/closet.xml", closetLevel());
        writeFile("maps/faraway.xml", outpostLevel());
    }

    void SetUp() override
    {
        RunningGameTest::SetUp();
        if (HasFatalFailure())
            return;
        run("map armoury");
        ASSERT_TRUE(gameInstance.levelLoaded);
        play(500);
        run("give all");
    }

    // A target that records its hits, standing on the floor at x.
    DamageRecordingBody* target(float x)
    {
        DamageRecordingBody* body = new DamageRecordingBody();
        body->makeRectangleWhite(16, 16);
        body->setPosition(Vector(x, 8, 0));
        Body::updateWorldVertices(body);
        body->calculateBounds();
        body->takedamage = true;
        body->health = 1000;
        body->sideFlags.set(kSideEnemy);
        gameInstance.spawnBody(body);
        return body;
    }

    FireableWeapon* weapon(int slot) { return player->inventory.weaponAt(slot); }

    // The escort level with the player's two kinds of ally, the friendly fighter and a drone of
    // his own, and a tall enemy behind where they will be stood.
    struct AlliesAndEnemy {
        GameBody* friendly = nullptr;
        SwarmMember* drone = nullptr;
        DamageRecordingBody* enemy = nullptr;
    };
    AlliesAndEnemy alliesBeforeAnEnemy(bool fixedEnemy)
    {
        AlliesAndEnemy scene;
        run("map escort");
        if (!gameInstance.levelLoaded)
            return scene;
        run("give all");
        scene.friendly = dynamic_cast<GameBody*>(findByIdName("buddy"));
        scene.drone = new SwarmMember();
        scene.drone->makeRectangleWhite(16, 16);
        scene.drone->calculateBounds();
        scene.drone->swarmDeathTime = gameTime() + 60000.0f;
        gameInstance.spawnBody(scene.drone);
        // Tall enough that no spread misses it.
        scene.enemy = target(200);
        scene.enemy->makeRectangleWhite(16, 160);
        scene.enemy->setPosition(Vector(200, 80, 0));
        Body::updateWorldVertices(scene.enemy);
        scene.enemy->calculateBounds();
        // Not thrown away by blasts, so a hook finds it too.
        if (fixedEnemy)
            scene.enemy->mass = scene.enemy->invMass = 0.0f;
        gameInstance.quadTree.reinsert(scene.enemy);
        play(100);
        return scene;
    }

    // Whether a lightning gun's looping sound is on a mixer channel now.
    static bool loopHeard(const LightningWeapon* gun)
    {
        return gun && gun->loopChannel >= 0 && Mix_Playing(gun->loopChannel) != 0;
    }
    bool lightningHeard() { return loopHeard(dynamic_cast<LightningWeapon*>(weapon(9))); }
};

TEST_F(WeaponPlayTest, TheRailStopsAtAClosedDoorAndAtAClipWall)
{
    struct Case {
        const char* what;
        float first;  // a target this side of the wall
        float behind; // a target beyond it
        float wallX;  // where the wall stands; the clip's lies past the door
    };
    const Case cases[] = {{"door", 60, 160, 100}, {"clip", 250, 360, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.wallX > 100) {
            // The door must not stand in the way of the shot at the clip wall.
            player->setPosition(Vector(200, 8, 0));
            Body::updateWorldVertices(player);
        }
        DamageRecordingBody* near = target(c.first);
        DamageRecordingBody* far = target(c.behind);
        play(100);
        const float now = gameTime() + 5000.0f;
        weapon(8)->resetDelay();
        const Vector from = player->pos;
        player->inventory.fire(player, from, Vector(1, 0, 0), now, 8);
        EXPECT_EQ(near->hits.size(), 1u) << "the rail passes through what it can hurt";
        EXPECT_TRUE(far->hits.empty()) << "the rail went through the " << c.what;
    }
}

TEST_F(WeaponPlayTest, RefireDelaysComeBackWithASaveGame)
{
    run("useitem swarm");
    run("+attack");
    play(100);
    run("-attack");
    play(100);
    const float swarmReady = weapon(10)->nextFireTime;
    ASSERT_GT(swarmReady, gameTime() + 20000.0f) << "the swarm was released";
    run("useitem railgun");
    run("+attack");
    play(50);
    run("-attack");
    const float railReady = weapon(8)->nextFireTime;
    ASSERT_GT(railReady, gameTime());
    saveAs("armed");

    ASSERT_TRUE(gameInstance.loadGame("armed"));
    EXPECT_NEAR(weapon(10)->nextFireTime, swarmReady, 1.0f);
    EXPECT_NEAR(weapon(8)->nextFireTime, railReady, 1.0f);
    int drones = 0;
    for (Body* body : gameInstance.bodies)
        drones += body->type == "swarmmember" ? 1 : 0;
    run("useitem swarm");
    run("+attack");
    play(100);
    run("-attack");
    int after = 0;
    for (Body* body : gameInstance.bodies)
        after += body->type == "swarmmember" ? 1 : 0;
    EXPECT_EQ(after, drones) << "the swarm released again at once after the load";
}

TEST_F(WeaponPlayTest, ALoadedTimeBeyondTheWeaponsOwnDelayIsCutBack)
{
    saveAs("edited");
    std::string text = readFile("saves/edited.xml");
    const std::string from = "<nextfire";
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << "the save holds no refire times";
    const size_t end = text.find("/>", at);
    text.replace(at, end - at, "<nextfire w8=\"1e30\" w10=\"nan\" w3=\"99999999\"");
    writeFile("saves/edited.xml", text);

    ASSERT_TRUE(gameInstance.loadGame("edited"));
    const float now = gameTime();
    EXPECT_LE(weapon(8)->nextFireTime, now + weapon(8)->delay);
    EXPECT_LE(weapon(3)->nextFireTime, now + weapon(3)->delay);
    EXPECT_EQ(weapon(10)->nextFireTime, 0.0f);
}

TEST_F(WeaponPlayTest, TheLightningLoopFallsSilentWhileTheGameStandsStill)
{
    run("useitem lightninggun");
    run("+attack");
    play(200);
    ASSERT_TRUE(lightningHeard());

    run("pause");
    frame();
    EXPECT_FALSE(lightningHeard()) << "the loop played on through the pause";
    run("pause");
    play(200);
    EXPECT_TRUE(lightningHeard()) << "firing on after the pause starts the loop again";

    pressEscape();
    frame();
    EXPECT_FALSE(lightningHeard()) << "the loop played on behind the menu";
    run("-attack");
}

TEST_F(WeaponPlayTest, AnEnemysLightningLoopFallsSilentInThePauseToo)
{
    run("map towerroom");
    auto* tower = dynamic_cast<ElectroTower*>(findByIdName("tower"));
    ASSERT_NE(tower, nullptr);
    play(100);
    // The tower's own gun, fired as its watch fires it.
    ASSERT_TRUE(tower->lightning.fire(tower, tower->pos, Vector(-1, 0, 0), gameTime()));
    ASSERT_TRUE(loopHeard(&tower->lightning));
    run("pause");
    frame();
    EXPECT_FALSE(loopHeard(&tower->lightning)) << "the tower's loop played on through the pause";
    EXPECT_FALSE(tower->lightning.looping) << "firing on after the pause would not start the loop again";
}

TEST_F(WeaponPlayTest, AnEmptyWeaponClicksAndGivesWayInTheNextLevelAsInTheFirst)
{
    // A long first level: its clock runs far ahead of the next level's, which starts at 0.
    play(8000);
    player->inventory.ammo[3] = 0;
    run("useitem shotgun");
    run("+attack");
    play(100);
    run("-attack");
    play(100);
    ASSERT_GT(player->inventory.nextNoAmmoSound, 7000.0f) << "the empty shotgun clicked";

    run("map armoury");
    ASSERT_TRUE(gameInstance.levelLoaded);
    play(1000);
    run("useitem shotgun");
    play(50);
    ASSERT_EQ(player->inventory.activeSlot, 4);
    const float clickedAt = gameTime();
    run("+attack");
    play(50);
    run("-attack");
    EXPECT_GE(player->inventory.nextNoAmmoSound, clickedAt) << "no click: the old level's time still held it back";
    EXPECT_LE(player->inventory.nextNoAmmoSound, clickedAt + 600.0f);
    play(1000);
    EXPECT_EQ(player->inventory.activeSlot, 9) << "the empty shotgun did not give way to the best loaded weapon";
}

TEST_F(WeaponPlayTest, GrenadesAndRocketsInFlightComeBackWithTheirFuseAndBlast)
{
    auto flying = [this](const std::string& type) -> Projectile* {
        for (Body* body : gameInstance.bodies)
            if (body->type == type && !body->cancleanup)
                return dynamic_cast<Projectile*>(body);
        return nullptr;
    };
    // Away from everything and from each other, so neither meets anything before the save.
    player->inventory.fire(player, player->pos + Vector(0, 40, 0), Vector(0, 1, 0), gameTime(), 6);
    player->inventory.fire(player, player->pos + Vector(-100, 40, 0), Vector(-1, 0, 0), gameTime(), 7);
    frame();
    Projectile* grenade = flying("grenadeprojectile");
    Projectile* rocket = flying("rocketprojectile");
    ASSERT_NE(grenade, nullptr);
    ASSERT_NE(rocket, nullptr);
    const float fuse = grenade->explodeTime;
    ASSERT_GT(fuse, gameTime() + 2000.0f);
    const float grenadeRadius = grenade->explosionRadius;
    const float rocketRadius = rocket->explosionRadius;
    const float rocketForce = rocket->explosionForce;
    saveAs("inflight");

    ASSERT_TRUE(gameInstance.loadGame("inflight"));
    grenade = flying("grenadeprojectile");
    rocket = flying("rocketprojectile");
    ASSERT_NE(grenade, nullptr);
    ASSERT_NE(rocket, nullptr);
    EXPECT_NEAR(grenade->explodeTime, fuse, 1.0f);
    EXPECT_FLOAT_EQ(grenade->explosionRadius, grenadeRadius);
    EXPECT_FLOAT_EQ(rocket->explosionRadius, rocketRadius);
    EXPECT_FLOAT_EQ(rocket->explosionForce, rocketForce);
    play(500);
    EXPECT_FALSE(grenade->exploded) << "the grenade went off at once after the load";

    // Edited blasts and fuses are held to what a launcher can give.
    std::string text = readFile("saves/inflight.xml");
    for (const char* name : {"explodetime=\"", "explosionradius=\""}) {
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            const size_t from = at + std::string(name).size();
            text.replace(from, text.find('"', from) - from, "1e30");
        }
    }
    writeFile("saves/inflight.xml", text);
    ASSERT_TRUE(gameInstance.loadGame("inflight"));
    grenade = flying("grenadeprojectile");
    ASSERT_NE(grenade, nullptr);
    EXPECT_LE(grenade->explosionRadius, 10000.0f);
    frame();
    play(250);
    EXPECT_LE(grenade->explodeTime, gameTime() + Projectile::kMaxFuseMs);
}

} // namespace

TEST_F(WeaponPlayTest, ThePlayersShotsPassHisDronesAndTheFriendlyToTheEnemyBehind)
{
    const AlliesAndEnemy scene = alliesBeforeAnEnemy(false);
    ASSERT_TRUE(gameInstance.levelLoaded);
    GameBody* friendly = scene.friendly;
    ASSERT_NE(friendly, nullptr);
    SwarmMember* drone = scene.drone;
    DamageRecordingBody* enemy = scene.enemy;

    // Pistol, plasma gun, shotgun, chaingun, railgun and lightning gun.
    for (int slot : {2, 3, 4, 5, 8, 9}) {
        SCOPED_TRACE(slot);
        // Both allies stand in the line of fire, the drone right at the muzzle.
        friendly->health = drone->health = 1000;
        for (Body* ally : {static_cast<Body*>(friendly), static_cast<Body*>(drone)}) {
            ally->vel = Vector(0, 0, 0);
            ally->setPosition(Vector(ally == drone ? 40.0f : 100.0f, 60, 0));
            Body::updateWorldVertices(ally);
            gameInstance.quadTree.reinsert(ally);
        }
        player->setPosition(Vector(0, 60, 0));
        Body::updateWorldVertices(player);
        enemy->hits.clear();
        weapon(slot)->resetDelay();
        player->inventory.fire(player, player->pos, Vector(1, 0, 0), gameTime() + 5000.0f, slot);
        EXPECT_EQ(friendly->health, 1000) << "the player's shot hurt the friendly fighter";
        EXPECT_EQ(drone->health, 1000) << "the player's shot hurt his own drone";
        EXPECT_FALSE(enemy->hits.empty()) << "the shot stopped short of the enemy behind them";
        weapon(slot)->unfire(gameTime());
    }
}

TEST_F(WeaponPlayTest, ThePlayersRocketsGrenadesAndHookPassHisDronesAndTheFriendly)
{
    const AlliesAndEnemy scene = alliesBeforeAnEnemy(true);
    ASSERT_TRUE(gameInstance.levelLoaded);
    GameBody* friendly = scene.friendly;
    ASSERT_NE(friendly, nullptr);
    SwarmMember* drone = scene.drone;
    DamageRecordingBody* enemy = scene.enemy;

    // Both allies held in the line of fire, the drone right at the muzzle.
    auto holdAllies = [&] {
        for (GameBody* ally : {friendly, static_cast<GameBody*>(drone)}) {
            ally->vel = Vector(0, 0, 0);
            ally->setPosition(Vector(ally == drone ? 40.0f : 100.0f, 60, 0));
            Body::updateWorldVertices(ally);
            gameInstance.quadTree.reinsert(ally);
        }
    };
    auto launched = [this](const std::string& type) -> Projectile* {
        for (Body* body : gameInstance.bodies)
            if (body->type == type && !body->cancleanup)
                return dynamic_cast<Projectile*>(body);
        return nullptr;
    };
    struct Case {
        int slot;
        const char* type;
    };
    const Case cases[] = {{7, "rocketprojectile"}, {6, "grenadeprojectile"}, {1, "grappleprojectile"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        holdAllies();
        player->vel = Vector(0, 0, 0);
        player->setPosition(Vector(0, 60, 0));
        Body::updateWorldVertices(player);
        gameInstance.quadTree.reinsert(player);
        enemy->hits.clear();
        weapon(c.slot)->resetDelay();
        player->inventory.fire(player, player->pos, Vector(1, 0, 0), gameTime(), c.slot);
        Projectile* shot = launched(c.type);
        ASSERT_NE(shot, nullptr);
        // Where it burst or stuck: the last place it was seen in flight.
        float reached = shot->pos.x;
        auto* hook = dynamic_cast<GrappleProjectile*>(shot);
        for (int step = 0; step < 60 && launched(c.type) == shot && !(hook && hook->stuck); ++step) {
            reached = shot->pos.x;
            holdAllies();
            frame();
        }
        EXPECT_GT(reached, 150.0f) << "it stopped at the player's own side, at x " << reached;
        if (hook) {
            EXPECT_TRUE(hook->stuck) << "the hook did not reach the enemy";
            weapon(c.slot)->unfire(gameTime());
            frame();
        } else {
            EXPECT_FALSE(enemy->hits.empty()) << "the blast did not reach the enemy";
        }
    }
}

TEST_F(WeaponPlayTest, DronesReleasedAtAWallComeOutOnThePlayersSide)
{
    run("map closet");
    ASSERT_TRUE(gameInstance.levelLoaded);
    run("give all");
    run("give cash 400"); // five drones
    play(300);
    const float wallLeft = 30.0f;
    ASSERT_LT(player->pos.x + 8.0f, wallLeft + 1.0f);
    weapon(10)->resetDelay();
    // Aimed into the wall, and along the floor into it.
    player->inventory.fire(player, player->pos, Vector(1, 0, 0), gameTime(), 10);
    std::vector<Body*> drones;
    for (Body* body : gameInstance.bodies)
        if (body->type == "swarmmember")
            drones.push_back(body);
    ASSERT_EQ(drones.size(), 5u);
    for (Body* drone : drones)
        EXPECT_LT(drone->pos.x, wallLeft) << "a drone came out in the wall or beyond it";
    play(1000);
    for (Body* drone : drones)
        EXPECT_LT(drone->pos.x, wallLeft) << "a drone ended up beyond the wall";
}

TEST_F(WeaponPlayTest, DronesAreFiledInTheWorldWhereTheyAreReleased)
{
    run("map faraway");
    ASSERT_TRUE(gameInstance.levelLoaded);
    play(300);
    ASSERT_GT(player->pos.x, 5000.0f);
    weapon(10)->resetDelay();
    StdoutCapture out;
    player->inventory.fire(player, player->pos, Vector(1, 0, 0), gameTime(), 10);
    EXPECT_EQ(out.text().find("insertion failed"), std::string::npos) << out.text();
    int drones = 0;
    for (Body* body : gameInstance.bodies) {
        if (body->type != "swarmmember")
            continue;
        ++drones;
        std::vector<Body*> near;
        gameInstance.quadTree.queryRadius(body->pos, 4.0f, near);
        EXPECT_NE(std::find(near.begin(), near.end(), body), near.end())
            << "a drone at " << body->pos.toString() << " is not found where it is";
    }
    EXPECT_EQ(drones, 3);
}

TEST_F(WeaponPlayTest, AHookOutWhenItsLevelGoesIsForgottenWithIt)
{
    // What may follow the unload with the hook's weapon still in hand: a switch away from it,
    // and a death, each of which lets go of the hook.
    const char* const afterwards[] = {"useitem pistol", "give health 0"};
    auto* grapple = dynamic_cast<GrappleWeapon*>(weapon(1));
    ASSERT_NE(grapple, nullptr);
    for (const char* command : afterwards) {
        SCOPED_TRACE(command);
        run("map armoury");
        play(100);
        run("useitem grapple");
        player->aimDirection = Vector(1, 0, 0);
        run("+attack");
        play(100);
        ASSERT_NE(grapple->hook, nullptr) << "no hook was thrown";
        run("unmap");
        EXPECT_EQ(grapple->hook, nullptr) << "the weapon holds on to the hook the unload deleted";
        run("-attack");
        // Under the sanitizers a hook kept past its deletion is marked for removal here.
        run(command);

        run("map armoury");
        play(100);
        run("useitem grapple");
        run("+attack");
        play(100);
        EXPECT_NE(grapple->hook, nullptr) << "the next level's hook was never thrown";
        run("-attack");
        play(50);
        EXPECT_EQ(grapple->hook, nullptr) << "the release left the hook out";
    }
}

TEST_F(WeaponPlayTest, TheLightningLoopStopsWhenTheGunStopsFiring)
{
    // Run dry with the trigger held: the gun clicks until it gives way, and hums no longer.
    run("useitem lightninggun");
    player->inventory.ammo[8] = 3;
    play(50);
    run("+attack");
    frame();
    ASSERT_TRUE(lightningHeard());
    play(300);
    ASSERT_EQ(player->inventory.getAmmo(8), 0);
    ASSERT_EQ(player->inventory.activeSlot, 9) << "the gun gave way before the check";
    EXPECT_FALSE(lightningHeard()) << "the empty gun hummed on";
    run("-attack");
    play(1000);

    // Fired, then let go of while the hook's key is held: the hook flies, the gun is quiet.
    player->inventory.ammo[8] = 100;
    run("useitem lightninggun");
    play(50);
    run("+attack");
    play(100);
    ASSERT_TRUE(lightningHeard());
    run("+fire 1");
    run("-attack");
    play(100);
    auto* grapple = dynamic_cast<GrappleWeapon*>(weapon(1));
    EXPECT_NE(grapple->hook, nullptr) << "the hook's key threw no hook";
    EXPECT_FALSE(lightningHeard()) << "the gun hummed on while only the hook was held";
    run("-fire 1");
    play(50);
    EXPECT_EQ(grapple->hook, nullptr);
}

TEST_F(WeaponPlayTest, ShotsInFlightComeBackFromASaveWithTheirTrails)
{
    // The ids of the particle effects each projectile in flight carries, by type.
    auto trails = [this] {
        std::map<std::string, std::vector<std::string>> found;
        for (Body* body : gameInstance.bodies) {
            if (!dynamic_cast<Projectile*>(body) || body->cancleanup)
                continue;
            std::vector<std::string>& ids = found[body->type];
            for (ParticleSystem* system : body->particleSystems)
                ids.push_back(system && system->params ? system->params->id : "?");
            std::sort(ids.begin(), ids.end());
        }
        return found;
    };
    // Away from everything and from each other; the bolt from an enemy's pistol, the only
    // sight of which is its particles.
    player->inventory.fire(player, player->pos + Vector(0, 40, 0), Vector(0, 1, 0), gameTime(), 6);
    player->inventory.fire(player, player->pos + Vector(-100, 40, 0), Vector(-1, 0, 0), gameTime(), 7);
    DamageRecordingBody* gunner = target(-300);
    PlasmaPistolWeapon pistol;
    pistol.enemyWeapon = true;
    ASSERT_TRUE(pistol.fire(gunner, gunner->pos + Vector(0, 60, 0), Vector(0, 1, 0), gameTime()));
    // A test body is nothing a save can hold; the bolt flies on without it.
    gameInstance.killBody(gunner);
    frame();
    const auto launched = trails();
    ASSERT_EQ(launched.size(), 3u);
    EXPECT_EQ(launched.at("rocketprojectile"),
              (std::vector<std::string>{"debugtrail", "rocketflame", "rocketflame", "rocketflame"}));
    saveAs("trails");

    ASSERT_TRUE(gameInstance.loadGame("trails"));
    EXPECT_EQ(trails(), launched) << "the save brought the shots back without the trails they flew with";
    for (Body* body : gameInstance.bodies) {
        if (body->type != "plasmapistolprojectile" || body->particleSystems.empty())
            continue;
        const ParticleSystem* bolt = body->particleSystems.front();
        EXPECT_TRUE(bolt->params->vel.equals(body->constantvelocity)) << "the bolt's particles drift another way";
    }
}
