/*
 * These tests drive swarm drones, and the weapon that releases them, in a game without a window.
 * Most place bodies by hand, set the clock and call a drone's think directly, so velocity, health
 * and the next strike time show what a single decision did while nothing moves. Others save and
 * reload drones or fire the weapon, and one lets real frames run from release to expiry. A final
 * test draws a drone and checks its pixels. The swarm level kept in the player's properties is
 * shared state: it must be set before a drone applies it or the weapon fires.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/app/GameResourceBundle.h"
#include "core/console/GameVar.h"
#include "core/util/BasicTimer.h"
#include "gameplay/DefaultGameplay.h"
#include "gameplay/GameBody.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/SwarmMember.h"
#include "gameplay/weapons/SwarmWeapon.h"
#include "objects/enemies/ProxyGrenade.h"
#include "objects/enemies/SearchLight.h"
#include "objects/GameBodyFactory.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "core/console/GameVar.h"
#include "presentation/render/Renderer.h"
#include "support/NullSound.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"
#include "support/WindowlessGame.h"

namespace {

// A windowless Game with its root QuadTree, a player far off to the side, a recording
// sound and the shipped particle definitions; the game clock is set by each case.
class SwarmTest : public WindowlessGameTest {
protected:
    // The base setup comes first because the rest uses the game it builds. A fatal assertion only
    // leaves the function it is in, so the check is needed to stop here as well.
    void SetUp() override
    {
        WindowlessGameTest::SetUp();
        if (HasFatalFailure())
            return;
        getGameVar("maxgibs")->setValue("0");
        installRules();
        // At (2000, 2000) the player is more than 2800 units from the origin, so drones placed
        // there do not follow it and only react to what a test adds.
        player = place(new Player(), 2000, 2000, 0);
        ownedPlayer = player;
        GameplaySingleton::instance()->resources->player = player;
        game.player = player;
        // The clock starts above 0, so a drone whose death time is still 0 would end at its first
        // think.
        setTime(1000);
    }

    void setTime(float ms)
    {
        BasicTimer& clock = GameplaySingleton::instance()->clock;
        // The time is set relative to the clock's start and may also go back, as some tests do
        // between cases.
        clock.now = clock.start + ms;
    }

    template <class Kind>
    Kind* place(Kind* body, float x, float y, unsigned side, float w = 16, float h = 16)
    {
        // Shape, position, corners and bounds are set before spawnBody, so the body enters the
        // world with its final geometry.
        body->makeRectangleWhite(w, h);
        body->setPosition(Vector(x, y, 0));
        Body::updateWorldVertices(body);
        body->calculateBounds();
        // A plain Body, such as a wall, has no side flags and skips this step. Passing 0 leaves a
        // type that sets its own side as it is.
        if (GameBody* gameBody = dynamic_cast<GameBody*>(body))
            gameBody->sideFlags.set(side);
        game.spawnBody(body);
        return body;
    }

    SwarmMember* drone(float x = 0, float y = 0)
    {
        SwarmMember* d = place(new SwarmMember(), x, y, 0);
        d->applySwarmLevel();
        // This death time lies far beyond the clock values used by the tests, so a drone ends only
        // where a test changes it.
        d->swarmDeathTime = 100000;
        return d;
    }

    GameBody* enemy(float x, float y, const std::string& typeName = "grunt")
    {
        GameBody* e = place(new GameBody(typeName), x, y, kSideEnemy);
        // Both are needed for blows to show: the tests read damage as the drop from 100.
        e->takedamage = true;
        e->health = 100;
        return e;
    }

    // The drones come in the order of the game's body list. The result is a separate list, so a
    // caller may remove bodies from the world while walking through it.
    std::vector<SwarmMember*> dronesInWorld()
    {
        std::vector<SwarmMember*> out;
        for (Body* body : game.bodies)
            if (SwarmMember* d = dynamic_cast<SwarmMember*>(body))
                out.push_back(d);
        return out;
    }

    // Real frames: the rules' clock follows the ticks and the world steps.
    void play(float ms)
    {
        // Time passes in 25 ms steps, and a length that is not a multiple of 25 is rounded up to
        // the next step.
        for (float done = 0; done < ms; done += 25) {
            ticks += 25;
            game.updateTicks();
            game.updateWorld();
        }
    }

    Player* player = nullptr;
};

TEST_F(SwarmTest, NewDroneIsAPlayerSideFlyerAndAFactoryPrototype)
{
    SwarmMember d;
    EXPECT_EQ(d.type, "swarmmember");
    EXPECT_EQ(d.texture, "data/images/swarmmember.png");
    EXPECT_TRUE(d.thinks);
    EXPECT_FLOAT_EQ(d.thinkInterval, 100);
    EXPECT_TRUE(d.solid);
    EXPECT_FLOAT_EQ(d.gravitymultiplier, 0);
    EXPECT_FLOAT_EQ(d.mass, 10);
    EXPECT_TRUE(d.takedamage);
    EXPECT_EQ(d.health, 50);
    EXPECT_TRUE(d.sideFlags.has(kSidePlayer));
    EXPECT_FALSE(d.sideFlags.has(kSideEnemy));
    EXPECT_FLOAT_EQ(d.lifetime, 15000);
    EXPECT_FLOAT_EQ(d.swarmDeathTime, 0);
    EXPECT_FLOAT_EQ(d.meleeWeapon.delay, 1000);
    EXPECT_FLOAT_EQ(d.meleeWeapon.radius, 32);
    EXPECT_EQ(d.meleeWeapon.damageType, 256);
    EXPECT_TRUE(d.meleeWeapon.enemyWeapon);

    GameBodyFactory factory;
    // Prototypes must be registered before create can be asked for one by name.
    factory.registerPrototypes();
    std::unique_ptr<Body> made(factory.create("swarmmember"));
    EXPECT_NE(dynamic_cast<SwarmMember*>(made.get()), nullptr);
}

TEST_F(SwarmTest, SwarmLevelSetsStrikeDamageAndHealth)
{
    const struct {
        // Levels 0 and 6 lie outside the range of 1 to 5 and give the same base values, 5 damage
        // and 50 health.
        int level, damage, health;
    } rows[] = {{0, 5, 50}, {1, 10, 60}, {2, 15, 85}, {3, 20, 100}, {4, 30, 150}, {5, 40, 200}, {6, 5, 50}};
    for (const auto& row : rows) {
        player->properties.swarmLevel = row.level;
        SwarmMember d;
        const int maxBefore = d.maxhealth;
        d.applySwarmLevel();
        EXPECT_EQ(d.meleeWeapon.damage, row.damage) << "level " << row.level;
        EXPECT_EQ(d.health, row.health) << "level " << row.level;
        // Health is set without raising the maximum, so the two values need not match after a
        // level is applied.
        EXPECT_EQ(d.maxhealth, maxBefore) << "the maximum is not touched";
    }
}

TEST_F(SwarmTest, NearEnemyIsSteeredAtAndStruck)
{
    player->properties.swarmLevel = 1;
    // 20 away: steers and strikes; 10 away: too close to steer, still strikes.
    const struct {
        float distance;
        bool steers;
    } cases[] = {{20, true}, {10, false}};
    // Each case moves 300 units along, so the enemy left from the case before is not the nearest
    // one.
    float x = 100;
    for (const auto& c : cases) {
        // The first case leaves the clock at 2100, so it is put back before the next drone
        // strikes.
        setTime(1000);
        SwarmMember* d = drone(x, 100);
        GameBody* e = enemy(x, 100 + c.distance);
        d->think(0.1f);
        EXPECT_EQ(d->vel.y > 0, c.steers) << c.distance;
        EXPECT_FLOAT_EQ(d->vel.x, 0);
        // At swarm level 1 a blow deals 10, so 100 becomes 90, while the drone keeps the 60 health
        // of that level.
        EXPECT_EQ(e->health, 90) << "struck at " << c.distance;
        EXPECT_EQ(d->health, 60) << "the drone's own blow spares its side";
        // The weapon waits its second before the next blow.
        d->think(0.1f);
        EXPECT_EQ(e->health, 90);
        // The first blow fell at 1000 and the delay is 1000 ms, so at 2100 the weapon is ready
        // again. No frame has run, so the distance is unchanged.
        setTime(2100);
        d->think(0.1f);
        EXPECT_EQ(e->health, 80);
        x += 300;
    }
}

TEST_F(SwarmTest, MachinesAreStruckFromFurtherAway)
{
    // A strike is a swing of the melee weapon: its next fire time moves on.
    const struct {
        const char* type;
        bool strikes;
    } cases[] = {{"harddrive", true}, {"cpu", true}, {"grunt", false}};
    // Rows lie 100 apart. A drone's own target is 90 away, while the one in the row before is
    // about 134 away, so each drone picks the enemy of its own row.
    float y = 10;
    for (const auto& c : cases) {
        SwarmMember* d = drone(10, y);
        enemy(100, y, c.type);
        d->think(0.1f);
        // The next fire time starts at 0 and moves on with a swing even if the blow reaches
        // nobody, so it shows the decision to strike apart from the damage.
        EXPECT_EQ(d->meleeWeapon.nextFireTime > 0, c.strikes) << c.type << " at 90";
        EXPECT_GT(d->vel.x, 0) << "steered at " << c.type;
        y += 100;
    }
    // The blow itself still reaches only bodies within its reach: a big machine is hurt.
    SwarmMember* d = drone(10, 600);
    // The box is 128 wide around x 100, so its near edge is at 36, only 26 from the drone and
    // inside the melee radius of 32, although the centres are 90 apart.
    GameBody* big = place(new GameBody("harddrive"), 100, 600, kSideEnemy, 128, 128);
    big->takedamage = true;
    big->health = 100;
    d->think(0.1f);
    EXPECT_LT(big->health, 100);
}

TEST_F(SwarmTest, HiddenOrFarEnemiesAreIgnored)
{
    SwarmMember* d = drone();
    enemy(100, 0);
    // The wall covers x 46 to 54 and crosses the straight line from the drone to the enemy at x
    // 100.
    place(new Body(), 50, 0, 0, 8, 64);  // wall
    // 320 squared is 102400, just over the limit.
    enemy(0, 320);                        // returned by the query, d2 above 100000
    d->think(0.1f);
    EXPECT_FLOAT_EQ(d->vel.x, 0);
    EXPECT_FLOAT_EQ(d->vel.y, 0);
}

// A search light, a mine or an enemy in limbo is on the enemy's side, but no blow hurts it:
// drones hung about one, striking at it, while a grunt stood further off.
TEST_F(SwarmTest, EnemiesThatCannotBeHurtAreNotHunted)
{
    SwarmMember* d = drone();
    // The side is given as 0 for the light and the mine because these types bring their own.
    place(new SearchLight(), 40, 0, 0);
    place(new ProxyGrenade(), 0, 40, 0);
    // One that lost a life and waits, unseen and untouchable, to come back.
    GameBody* waiting = enemy(0, -40);
    waiting->numlives = 2;
    // The damage exceeds its health, but with two lives it goes into limbo and stays in the world
    // instead of being gone for good.
    waiting->takeDamage(1000, DamageType::railgun);
    ASSERT_TRUE(waiting->inlimbo);
    GameBody* grunt = enemy(-150, 0);
    d->think(0.1f);
    // The grunt is 150 away, further than the other three at 40, so steering towards it shows that
    // the nearer ones were passed over.
    EXPECT_LT(d->vel.x, 0) << "steered at the grunt";
    EXPECT_FLOAT_EQ(d->vel.y, 0);
    EXPECT_FLOAT_EQ(d->meleeWeapon.nextFireTime, 0) << "struck at the light, the mine or the waiting enemy";
    // Removing a body from the world does not free it, so the test deletes it itself.
    game.removeBodyNow(grunt);
    delete grunt;
    // The velocity of the first think is cleared, since otherwise it would hide whether the second
    // one steers.
    d->vel = Vector(0, 0, 0);
    d->think(0.1f);
    EXPECT_FLOAT_EQ(d->vel.x, 0) << "with only those about, nothing is hunted";
    EXPECT_FLOAT_EQ(d->vel.y, 0);
}

TEST_F(SwarmTest, PlayerDoesNotHideEnemiesFromDrones)
{
    // The player is taken out before it moves and spawned again afterwards, so the tree holds it
    // at its new place, halfway between drone and enemy.
    game.removeBodyNow(player);
    player->setPosition(Vector(50, 0, 0));
    Body::updateWorldVertices(player);
    player->calculateBounds();
    game.spawnBody(player);
    SwarmMember* d = drone();
    enemy(100, 0);
    d->think(0.1f);
    EXPECT_GT(d->vel.x, 0);
}

TEST_F(SwarmTest, EqualDistancesKeepTheFirstReturned)
{
    SwarmMember* d = drone();
    GameBody* a = enemy(0, 100);
    GameBody* b = enemy(0, -100);
    std::vector<Body*> order;
    // The test does not assume which of the two comes first: it asks the tree, and the drone must
    // then steer at that one.
    game.quadTree.queryRadius(d->pos, 290, order);
    GameBody* first = nullptr;
    for (Body* body : order)
        if (body == a || body == b) {
            first = static_cast<GameBody*>(body);
            break;
        }
    ASSERT_NE(first, nullptr);
    d->think(0.1f);
    EXPECT_EQ(d->vel.y > 0, first == a);
}

TEST_F(SwarmTest, WithoutEnemiesTheDroneFollowsThePlayerAtMiddleDistance)
{
    // The drone is placed at a smaller y than the player, so a positive y velocity means it flies
    // towards the player. At 50 it is close enough, and at 300 it is too far to follow.
    const struct {
        float distance;
        bool steers;
    } cases[] = {{50, false}, {100, true}, {300, false}};
    for (const auto& c : cases) {
        SwarmMember* d = drone(2000, 2000 - c.distance);
        d->think(0.1f);
        EXPECT_EQ(d->vel.y > 0, c.steers) << c.distance;
        // The drone is removed after its case so that the next one starts alone.
        game.removeBodyNow(d);
        delete d;
    }
}

TEST_F(SwarmTest, DroneDiesOnceTheClockPassesItsDeathTime)
{
    SwarmMember* d = drone();
    // The death time equals the clock set in the fixture. The comparison is strict, so the drone
    // ends one millisecond later.
    d->swarmDeathTime = 1000;
    d->think(0.1f);
    EXPECT_FALSE(d->cancleanup) << "a death time equal to the clock lives on";
    setTime(1001);
    d->think(0.1f);
    EXPECT_TRUE(d->cancleanup);

    // From a level file: no death time, so the first think after 0 ends it.
    SwarmMember* fromLevel = place(new SwarmMember(), 500, 500, 0);
    // The clock goes back to 0, equal to the death time of a drone that was never launched.
    setTime(0);
    fromLevel->think(0.1f);
    EXPECT_FALSE(fromLevel->cancleanup);
    setTime(1);
    fromLevel->think(0.1f);
    EXPECT_TRUE(fromLevel->cancleanup);

    // From an edited save: a death time far off ends with a launched drone's life.
    for (const char* text : {"1e30", "3e38", "2000000"}) {
        SCOPED_TRACE(text);
        TiXmlElement custom("custom");
        custom.SetAttribute("deathtime", text);
        SwarmMember* edited = place(new SwarmMember(), 500, 500, 0);
        edited->readState(&custom);
        // After the think at 2000 the death time can be no later than 17000, which is 15000 ms of
        // life from then, so the think at 17001 must end the drone.
        setTime(2000);
        edited->think(0.1f);
        EXPECT_FALSE(edited->cancleanup);
        setTime(2000 + 15001);
        edited->think(0.1f);
        EXPECT_TRUE(edited->cancleanup);
    }
}

TEST_F(SwarmTest, SavedStateKeepsLifetimeAndDeathTime)
{
    SwarmMember d;
    d.lifetime = 12000;
    d.swarmDeathTime = 4321.5f;
    d.health = 77;
    TiXmlElement custom("custom");
    d.writeState(&custom);
    // Both numbers are written with six decimals. 4321.5 is exact in binary, so it returns
    // unchanged.
    EXPECT_STREQ(custom.Attribute("lifetime"), "12000.000000");
    EXPECT_STREQ(custom.Attribute("deathtime"), "4321.500000");

    SwarmMember back;
    back.readState(&custom);
    EXPECT_FLOAT_EQ(back.lifetime, 12000);
    EXPECT_FLOAT_EQ(back.swarmDeathTime, 4321.5f);
    EXPECT_EQ(back.health, 77);

    // Missing times are read as 0, not left at the values a new drone has: its lifetime of 15000
    // is overwritten, while the strike damage stays.
    TiXmlElement bare("custom");
    SwarmMember missing;
    missing.readState(&bare);
    EXPECT_FLOAT_EQ(missing.lifetime, 0);
    EXPECT_FLOAT_EQ(missing.swarmDeathTime, 0);
    EXPECT_EQ(missing.meleeWeapon.damage, 5) << "an older save keeps the made drone's strike";
}

// A hand-edited strike stays within what the swarm levels give, and a strike time far off
// waits no longer than the weapon's delay once the drone thinks.
TEST_F(SwarmTest, SavedStrikeIsHeldToTheSwarmLevelsAndTheDelay)
{
    const struct {
        const char* damage;
        // 40 is what level 5 gives, so it is the upper bound. A negative number and a text that is
        // no number both end at 0.
        int expected;
    } strikes[] = {{"40", 40}, {"15", 15}, {"99999", 40}, {"-5", 0}, {"oops", 0}};
    for (const auto& strike : strikes) {
        SCOPED_TRACE(strike.damage);
        TiXmlElement custom("custom");
        custom.SetAttribute("strikedamage", strike.damage);
        SwarmMember d;
        d.readState(&custom);
        EXPECT_EQ(d.meleeWeapon.damage, strike.expected);
    }
    for (const char* time : {"1e30", "nan", "inf"}) {
        SCOPED_TRACE(time);
        TiXmlElement custom("custom");
        custom.SetAttribute("nextstrike", time);
        SwarmMember* d = drone(5000, 5000);
        d->readState(&custom);
        // The death time is set again after readState, because the element has none and reading it
        // gives 0, which would end the drone at this think.
        d->swarmDeathTime = 100000;
        d->think(0.1f);
        // A comparison with NaN is false, so this also fails if the "nan" text survives as the
        // strike time.
        EXPECT_LE(d->meleeWeapon.nextFireTime, gameTime() + d->meleeWeapon.delay);
    }
}

TEST_F(SwarmTest, WeaponReleasesDronesBySwarmLevelInFront)
{
    const struct {
        int level;
        size_t count;
        int damage;
    } rows[] = {{1, 3, 10}, {2, 3, 15}, {3, 4, 20}, {4, 4, 30}, {5, 5, 40}, {0, 4, 5}};
    // Far enough inside the world's tree that the farthest drone is in it too.
    player->setPosition(Vector(1000, 1000, 0));
    Body::updateWorldVertices(player);
    // The player is filed again in the tree after its position and corners change, this time
    // without leaving the world.
    game.quadTree.reinsert(player);
    for (const auto& row : rows) {
        player->properties.swarmLevel = row.level;
        // The drones of the previous level are removed and freed, so the count below is that of
        // one release.
        for (SwarmMember* old : dronesInWorld()) {
            game.removeBodyNow(old);
            delete old;
        }
        // Each level gets a new weapon, because one that has fired refuses to fire again for 25
        // seconds.
        SwarmWeapon weapon;
        sound->plays.clear();
        ASSERT_TRUE(weapon.fire(player, player->pos, Vector(1, 0, 0), 1000));
        std::vector<SwarmMember*> drones = dronesInWorld();
        ASSERT_EQ(drones.size(), row.count) << "level " << row.level;
        for (size_t i = 0; i < drones.size(); ++i) {
            // The drones line up along the firing direction: the first is 18 beyond the player's
            // radius, the second 36 and, at level 5, the fifth 90.
            EXPECT_NEAR(drones[i]->pos.x, player->pos.x + player->radius + 18.0f * (i + 1), 1e-3);
            EXPECT_NEAR(drones[i]->pos.y, player->pos.y, 1e-3);
            EXPECT_FLOAT_EQ(drones[i]->swarmDeathTime, 1000 + 15000);
            EXPECT_EQ(drones[i]->meleeWeapon.damage, row.damage) << "the drone took the swarm level";
            const float speed = std::hypot(drones[i]->vel.x, drones[i]->vel.y);
            EXPECT_LT(speed, 400);
            // A drone with no tree node would lie outside the tree, where queries could not find
            // it.
            EXPECT_NE(drones[i]->quadTreeNode, nullptr);
        }
        EXPECT_EQ(sound->keys(), std::vector<int>{1});
        // This is one millisecond short of the delay, and the refused shot must not add drones.
        EXPECT_FALSE(weapon.fire(player, player->pos, Vector(1, 0, 0), 1000 + 24999)) << "25 s between releases";
        EXPECT_EQ(dronesInWorld().size(), row.count);
    }
    ParticleSystemParams* burst = particleManager.findDefinition("swarmburst");
    ASSERT_NE(burst, nullptr);
    EXPECT_FLOAT_EQ(burst->colour.r, 255);
    EXPECT_FLOAT_EQ(burst->colour.g, 0);
    EXPECT_FLOAT_EQ(burst->colourVel.r, 0);
}

// The whole road in the running world: released drones fly to an enemy, wear it down with
// their blows and are gone once their 15 seconds are over.
TEST_F(SwarmTest, ReleasedDronesHuntAnEnemyAndExpire)
{
    player->properties.swarmLevel = 3;
    // As in the test with the player between drone and enemy, it is taken out, moved, refreshed
    // and spawned again before the weapon uses its position.
    game.removeBodyNow(player);
    player->setPosition(Vector(500, 500, 0));
    Body::updateWorldVertices(player);
    player->calculateBounds();
    game.spawnBody(player);
    GameBody* target = enemy(700, 500);
    // With 1000 health the target can take 49 blows of 20 and still live.
    target->health = 1000;
    SwarmWeapon weapon;
    ASSERT_TRUE(weapon.fire(player, player->pos, Vector(1, 0, 0), gameTime()));
    ASSERT_EQ(dronesInWorld().size(), 4u);
    play(3000);
    EXPECT_LT(target->health, 1000) << "blows landed";
    EXPECT_EQ((1000 - target->health) % 20, 0) << "each blow of a level-3 drone deals 20";
    EXPECT_EQ(dronesInWorld().size(), 4u);
    // Together with the first 3000 ms this makes 17 seconds, past the 15 seconds a released drone
    // lives.
    play(14000);
    EXPECT_TRUE(dronesInWorld().empty()) << "all four expired and were removed";
}

// The drone as the renderer draws it, shown large: a bright core in a dark red hull.
TEST(SwarmImage, DroneIsDrawnWithItsRedCore)
{
    TempDir dir;
    copyGameDir(dir.path());
    // Textures have relative paths, such as the drone's under data/images, so the working
    // directory must be the copied game directory before anything is drawn.
    ScopedWorkingDir cwd(dir.path());
    RenderWindow window(256, 256);
    ASSERT_TRUE(window.ok()) << window.error();
    ScopedGameVar draw("drawbodies", "1");
    SwarmMember drone;
    drone.makeRectangleWhite(128, 128);
    // The drone covers 64 to 192 in both directions of the 256 by 256 picture, with its centre on
    // the pixel read first.
    drone.setPosition(Vector(128, 128, 0));
    window.begin2DPicture();
    window.renderer().drawBody(&drone);
    ASSERT_TRUE(window.saveScreenshot(dir.file("drone.png")));
    // A copy of the picture is kept only when this environment variable names a directory; the
    // temporary directory is used otherwise.
    if (const char* keep = std::getenv("BX_KEEP_SCREENSHOTS"))
        window.saveScreenshot(std::string(keep) + "/swarm_drone.png");
    const Rgba core = window.pixel(128, 128);
    EXPECT_GT(core.r, 200);
    EXPECT_GT(core.g, 150) << "the core is nearly white";
    // 40 pixels to the side is still inside the half width of 64, but off the core. Red must lead
    // green by more than 40 and stay under 200, which separates the dark hull from the bright
    // centre.
    const Rgba hull = window.pixel(128 + 40, 128);
    EXPECT_GT(hull.r, hull.g + 40) << "the hull is red";
    EXPECT_LT(hull.r, 200);
}

} // namespace
