/*
 * Checks two bosses and an allied fighter by stepping a game world in small frames and then
 * reading the bodies' public fields. Most tests put the player, and often the body under test,
 * back in place before each frame, so distance stays fixed while velocities, timers and states
 * change freely. A weapon whose nextFireTime has moved off 0 counts as having fired. The fixture's
 * base supplies the world, the spawning and the stepping; the helpers here add pinning, typed
 * blocks, direct touches and the list of recorded trigger hits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/world/TouchInfo.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/weapons/GrenadeProjectile.h"
#include "objects/CashPickup.h"
#include "objects/enemies/BlockBoss.h"
#include "objects/enemies/BossBlock.h"
#include "objects/enemies/Destroyer.h"
#include "objects/enemies/Friendly.h"
#include "objects/enemies/SearchLight.h"
#include "unit/RecordedEnemyWorld.h"

namespace {

class Bosses : public enemytest::RecordedEnemyWorldTest {
protected:
    // Frames of 25 ms with the player at px and `body` held at (x, y) until game time `t`.
    void holdBothUntil(float t, float px, Body* body, float x, float y)
    {
        // The time is tested before each frame, so the loop ends at the first frame that reaches
        // t. Velocity is left alone, which lets tests read where the body wanted to go although it
        // never gets there.
        while (gameTime() < t) {
            holdPlayerAt(px);
            body->setPosition(Vector(x, y, 0));
            frame();
        }
    }

    // Takes the factory route instead of spawn because the type must be passed as a text parameter
    // before the block is placed. Returns null if the factory's body is not a BossBlock.
    BossBlock* blockOfType(int type, float x, float y)
    {
        Body* body = gameInstance.bodyFactory->create("bossblock");
        body->makeRectangleWhite(16, 16);
        body->setParams({{"blocktype", std::to_string(type)}});
        EnemyBase::placeInWorld(body, Vector(x, y, 0));
        return dynamic_cast<BossBlock*>(body);
    }

    // Names come in the order the recorders were hit, repeats included, so a test can check both
    // turn order and count.
    static std::vector<std::string> hitNames()
    {
        std::vector<std::string> names;
        for (const TriggerRecorder::Hit& hit : TriggerRecorder::hits())
            names.push_back(hit.idname);
        return names;
    }

    // Calls one body's handler directly, without a world step: the clock stands still and the
    // other body's handler is not called from here.
    void touch(Body* body, Body* by)
    {
        TouchInfo info;
        info.self = body;
        info.other = by;
        body->onTouch(&info);
    }
};

// The weapon index moves on when a burst ends, not when the next one starts. At 3700 ms, inside
// the first pause (about 3000 to 4000), the expected weapon is already 1 while firing is false.
TEST_F(Bosses, DestroyerFiresThreeSecondBurstsOfEachWeaponInTurn)
{
    player->godMode = true;
    holdPlayerAt(8);
    Destroyer* d = spawn<Destroyer>("destroyer", 208, 24);
    const float t0 = gameTime();
    struct Check {
        float at;
        int weapon;
        bool firing;
    };
    // Rockets from the first think for 3 s, a pause of 1 s, grenades, a pause, shotgun, rockets.
    // Each end is seen at the first think after it, so every cycle runs a little over 4 s.
    const Check checks[] = {{1500, 0, true},  {3700, 1, false}, {5500, 1, true},  {7900, 2, false},
                            {9800, 2, true}, {12100, 0, false}, {13500, 0, true}};
    float rocketsBefore = 0;
    for (const Check& c : checks) {
        SCOPED_TRACE(c.at);
        holdBothUntil(t0 + c.at, 8, d, 208, 24);
        EXPECT_EQ(d->weaponState, c.weapon);
        EXPECT_EQ(d->firing, c.firing);
        if (c.firing) {
            // An unused weapon still has 0 here and fails: at t0 + 1500 the timer must lie beyond
            // t0 + 500.
            EXPECT_GT(d->currentWeapon().nextFireTime, gameTime() - 1000) << "the burst's weapon is firing";
        }
        // Sampled during the first burst, because rockets come round again at the end and a later
        // reading could not show that the first burst fired them.
        if (c.at == 1500)
            rocketsBefore = d->rocketLauncher.nextFireTime;
    }
    EXPECT_GT(rocketsBefore, t0);
    EXPECT_GT(d->grenadeLauncher.nextFireTime, 0);
    EXPECT_GT(d->shotgun.nextFireTime, 0);
}

// The hidden case uses the same 200 units (8 to 208) at which the burst test sees it fire, so only
// the wall at x 100 can be holding its fire. The far case is 268 - 8 = 260.
TEST_F(Bosses, DestroyerPatrolsWhenThePlayerIsFarOrHidden)
{
    for (const char* what : {"260 away", "behind a wall"}) {
        SCOPED_TRACE(what);
        holdPlayerAt(8);
        const bool far = std::string(what) == "260 away";
        Body* wall = far ? nullptr : block(100, 40, 16, 120, true);
        Destroyer* d = spawn<Destroyer>("destroyer", far ? 268 : 208, 24);
        std::vector<float> speeds;
        const float t0 = gameTime();
        while (gameTime() < t0 + 4500) {
            holdPlayerAt(8);
            d->setPosition(Vector(far ? 268 : 208, 24, 0));
            frame();
            // Stores a speed only when the direction flips, plus the first one; the empty check
            // must come first because back() needs an element. Turning every 2 s gives entries
            // near 0, 2 and 4 s, hence at least three in 4.5 s.
            if (speeds.empty() || (speeds.back() > 0) != (d->vel.x > 0))
                speeds.push_back(d->vel.x);
        }
        EXPECT_FALSE(d->firing);
        EXPECT_FLOAT_EQ(d->rocketLauncher.nextFireTime, 0);
        ASSERT_GE(speeds.size(), 3u) << "it turns every 2 s";
        for (float v : speeds)
            EXPECT_NEAR(std::abs(v), 128, 0.5);
        gameInstance.killBody(d);
        if (wall)
            gameInstance.killBody(wall);
        frame();
    }
}

TEST_F(Bosses, DestroyerLevelsShapeAndCash)
{
    Destroyer* first = spawn<Destroyer>("destroyer", 1500, 24);
    EXPECT_EQ(first->health, 1250);
    EXPECT_FLOAT_EQ(first->localVertices[1].x - first->localVertices[0].x, 32) << "asked for 16, made 32";
    // Other levels keep fixed grenades that still fly and hurt.
    Destroyer* other = spawn<Destroyer>("destroyer", 1600, 24, 3);
    EXPECT_EQ(other->health, 50);
    EXPECT_GT(other->grenadeLauncher.speed, 0);
    EXPECT_GT(other->grenadeLauncher.explosionDamage, 0);
    EXPECT_GT(other->grenadeLauncher.explosionRadius, 0);
    // Fired by hand to the left, so the check does not depend on the destroyer seeing a target.
    other->grenadeLauncher.fire(other, other->pos, Vector(-1, 0, 0), gameTime());
    std::vector<GrenadeProjectile*> grenades = all<GrenadeProjectile>();
    // Has to be fatal, since the next lines index the first grenade.
    ASSERT_EQ(grenades.size(), 1u);
    EXPECT_GT(grenades[0]->explosionDamage, 0);
    EXPECT_GT(std::abs(grenades[0]->vel.x), 100);

    // 1249 of 1250 leaves one point and it must live; the last point kills it. After that the test
    // counts the cash and does not touch the pointer again.
    first->takeDamage(1249, DamageType::rocket);
    EXPECT_FALSE(first->dying);
    first->takeDamage(1, DamageType::rocket);
    play(100);
    EXPECT_EQ(all<CashPickup>().size(), 5u);
}

TEST_F(Bosses, BlockBossTakesNoHarmFromWeaponsOnlyFromTheMatchingBlock)
{
    holdPlayerAt(8);
    BlockBoss* boss = spawn<BlockBoss>("blockboss", 1500, 40);
    ASSERT_EQ(boss->health, 1000);
    // Four hits of 300 add up to 1200, more than its whole health, so even partial harm would
    // show.
    for (int type : {DamageType::rocket, DamageType::shotgun, DamageType::explosion, DamageType::hazard})
        boss->takeDamage(300, type);
    radiusDamage(boss->pos, player, 64, 1, 300, DamageType::explosion);
    EXPECT_EQ(boss->health, 1000);

    struct Case {
        int state, blockType, damage;
    };
    // Only the block whose type equals the state hurts, for 75, 100 or 125. With state 1, block 1
    // leaves 900 and block 2 leaves 1000; type 5 matches no state.
    const Case cases[] = {{0, 0, 75}, {0, 1, 0}, {1, 1, 100}, {1, 2, 0}, {2, 2, 125}, {2, 0, 0}, {0, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.blockType));
        boss->damageState = c.state;
        // No frame runs between the cases, so the clock does not move and the pain delay from an
        // earlier hit would otherwise swallow the next one.
        boss->nextPainTime = 0;
        boss->health = 1000;
        BossBlock* b = blockOfType(c.blockType, 1400, 40);
        touch(boss, b);
        EXPECT_EQ(boss->health, 1000 - c.damage);
        gameInstance.killBody(b);
    }
    frame();
}

TEST_F(Bosses, APushedBlockHurtsTheBossAgainEveryHalfSecondWhileItIsHeldThere)
{
    holdPlayerAt(8);
    BlockBoss* boss = spawn<BlockBoss>("blockboss", 700, 40);
    // Zero inverse mass makes the boss immovable, so the block cannot shove it away and break the
    // contact.
    boss->mass = 0;
    boss->invMass = 0;
    BossBlock* b = blockOfType(0, 600, 40);
    b->gravitymultiplier = 0;
    const float t0 = gameTime();
    // Pushed at the boss through the real world step and held against it.
    while (gameTime() < t0 + 1200) {
        holdPlayerAt(8);
        // Set again before every frame because hitting the boss takes the block's speed away.
        b->vel.setXYZ(200, 0, 0);
        frame();
    }
    EXPECT_LT(boss->health, 1000) << "the block reached the boss";
    // Hits half a second apart fit at most three times into 1200 ms (0, 500, 1000), so the loss is
    // 75, 150 or 225. A remainder would mean damage from something else.
    EXPECT_EQ((1000 - boss->health) % 75, 0);
    EXPECT_GE(1000 - boss->health, 75);
    EXPECT_LE(1000 - boss->health, 3 * 75);
}

TEST_F(Bosses, BlockBossChangesItsStateAndLookEveryTenSeconds)
{
    holdPlayerAt(8);
    player->godMode = true;
    BlockBoss* boss = spawn<BlockBoss>("blockboss", 600, 40);
    EXPECT_EQ(boss->texture, "data/images/blockboss1.png");
    // The state switches at the first think after each 10 s mark of the game clock.
    std::vector<float> switches;
    int state = boss->damageState;
    std::vector<int> states{state};
    while (gameTime() < 30600) {
        holdPlayerAt(8);
        frame(100);
        if (boss->damageState != state) {
            state = boss->damageState;
            states.push_back(state);
            switches.push_back(gameTime());
            // Picture numbers start at 1 and states at 0, so state 2 shows blockboss3.png.
            EXPECT_EQ(boss->texture, "data/images/blockboss" + std::to_string(state + 1) + ".png");
        }
    }
    EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 0}));
    ASSERT_EQ(switches.size(), 3u);
    // The first gap is measured from clock 0, the others from the previous switch. The 300 ms of
    // slack covers waiting for the next think in steps of 100 ms.
    float last = 0;
    for (float at : switches) {
        EXPECT_GT(at - last, 10000);
        EXPECT_LE(at - last, 10300);
        last = at;
    }
}

TEST_F(Bosses, BlockBossNeverCallsReinforcementsThatLeftTheLevel)
{
    holdPlayerAt(8);
    // The recorders get their names before the boss is placed, so that it can find them by adds1
    // and adds2.
    Body* first = spawn("recorder", 1800, 12);
    first->idname = "west";
    Body* second = spawn("recorder", 1900, 12);
    second->idname = "east";
    Body* body = gameInstance.bodyFactory->create("blockboss");
    body->makeRectangleWhite(16, 16);
    body->setParams({{"adds1", "west"}, {"adds2", "east"}, {"level", "1"}});
    EnemyBase::placeInWorld(body, Vector(1500, 40, 0));
    BlockBoss* boss = dynamic_cast<BlockBoss*>(body);
    ASSERT_EQ(boss->firstAdds, first);
    ASSERT_EQ(boss->secondAdds, second);
    // Makes the next call due at once, then plays long enough for a think to notice it.
    auto callNow = [&] {
        boss->nextAdds = gameTime();
        play(200);
    };
    callNow();
    callNow();
    ASSERT_EQ(hitNames(), (std::vector<std::string>{"west", "east"}));
    EXPECT_EQ(TriggerRecorder::hits()[0].activator, boss);
    gameInstance.killBody(first);
    play(100);
    // The boss must drop its pointer once the body is gone, or its next call would reach a dead
    // object.
    EXPECT_EQ(boss->firstAdds, nullptr);
    // These two calls are west's turn, which passes silently, and then east's. That adds a single
    // "east", and after four turns addLevel is back at 0.
    callNow();
    callNow();
    EXPECT_EQ(hitNames(), (std::vector<std::string>{"west", "east", "east"}));
    EXPECT_EQ(boss->addLevel, 0) << "the turn passes either way";
}

TEST_F(Bosses, BlockBossKeepsItsHomeAndShootsANearPlayer)
{
    player->godMode = true;
    holdPlayerAt(8);
    BlockBoss* boss = spawn<BlockBoss>("blockboss", 600, 40);
    // Moving the boss does not move its home, which stays at 600; it has to walk back the 100
    // units and come to rest.
    boss->setPosition(Vector(700, 40, 0));
    holdUntil(8, 4000, [&] { return std::abs(boss->pos.x - 600) <= 8 && boss->vel.x == 0; });
    EXPECT_NEAR(boss->pos.x, 600, 8.5);
    struct Case {
        float distance;
        bool shotgun;
    };
    // Rockets are expected at both distances, the shotgun only at 100. Both timers are cleared
    // first, so a value above 0 comes from this case alone.
    for (const Case& c : {Case{150, false}, Case{100, true}}) {
        SCOPED_TRACE(c.distance);
        boss->rocketLauncher.nextFireTime = 0;
        boss->shotgun.nextFireTime = 0;
        holdBothUntil(gameTime() + 300, boss->home.x - c.distance, boss, boss->home.x, boss->home.y);
        EXPECT_GT(boss->rocketLauncher.nextFireTime, 0);
        EXPECT_EQ(boss->shotgun.nextFireTime > 0, c.shotgun);
    }
}

TEST_F(Bosses, BossFightComesBackFromASaveGameMidWay)
{
    player->godMode = true;
    holdPlayerAt(8);
    Body* adds = spawn("recorder", 1900, 12);
    adds->idname = "guards";
    Body* body = gameInstance.bodyFactory->create("blockboss");
    body->makeRectangleWhite(16, 16);
    body->idname = "boss";
    // As the level reader leaves them, so that the save game carries them.
    body->params = {{"adds1", "guards"}, {"level", "1"}};
    body->setParams(body->params);
    EnemyBase::placeInWorld(body, Vector(400, 40, 0));
    BlockBoss* boss = dynamic_cast<BlockBoss*>(body);
    Destroyer* destroyer = spawn<Destroyer>("destroyer", 208, 24);
    destroyer->idname = "tank";
    // 1500 ms is the middle of the first 3 s burst, so the save catches the destroyer firing
    // rockets with the end of the burst still ahead.
    holdBothUntil(gameTime() + 1500, 8, destroyer, 208, 24);
    ASSERT_TRUE(destroyer->firing);
    boss->damageState = 1;
    boss->health = 640;
    // These values are unlike any a fresh boss would pick, and their fractions are exact in a
    // float, so a match means they were really saved and read back.
    boss->nextAdds = 34567.5f;
    boss->addLevel = 1;
    boss->nextDamageSwitch = 23456.25f;
    boss->nextPainTime = 12.5f;
    // Pushed off its home at the moment of saving.
    boss->setPosition(Vector(470, 40, 0));
    // Copied by value before the reload; afterwards both bosses have to be looked up again by
    // name, as the old pointers belong to the world that was replaced.
    const Vector home = boss->home;
    const float fireEnd = destroyer->nextFireEnd;

    // A fatal assertion inside the helper only leaves the helper, so this wrapper is what stops
    // the test there.
    ASSERT_NO_FATAL_FAILURE(saveAndReload("bossfight"));

    boss = dynamic_cast<BlockBoss*>(findByIdName("boss"));
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->health, 640);
    EXPECT_EQ(boss->damageState, 1);
    EXPECT_EQ(boss->texture, "data/images/blockboss2.png") << "the look that tells which block hurts it now";
    EXPECT_EQ(boss->addLevel, 1);
    EXPECT_FLOAT_EQ(boss->nextAdds, 34567.5f);
    EXPECT_FLOAT_EQ(boss->nextDamageSwitch, 23456.25f);
    EXPECT_FLOAT_EQ(boss->nextPainTime, 12.5f);
    EXPECT_NEAR(boss->home.x, home.x, 0.01) << "its home, not where it was pushed";
    EXPECT_NEAR(boss->home.y, home.y, 0.01);
    EXPECT_NE(boss->firstAdds, nullptr) << "its reinforcements found again by name";
    destroyer = dynamic_cast<Destroyer*>(findByIdName("tank"));
    ASSERT_NE(destroyer, nullptr);
    EXPECT_TRUE(destroyer->firing);
    EXPECT_EQ(destroyer->weaponState, 0);
    EXPECT_FLOAT_EQ(destroyer->nextFireEnd, fireEnd);
    EXPECT_FLOAT_EQ(destroyer->fireDuration, 3000);
    EXPECT_EQ(destroyer->health, 1250);
}

TEST_F(Bosses, FriendlyHuntsTheNearestSeenEnemyAndItsPlasmaHurts)
{
    holdPlayerAt(8);
    Friendly* ally = spawn<Friendly>("friendly", 300, 40);
    EXPECT_EQ(ally->health, 50);
    GameBody* near = spawn<GameBody>("kamikazegrunt", 300 + 100, 40);
    GameBody* far = spawn<GameBody>("kamikazegrunt", 300 - 150, 40);
    // The targets are frozen, immovable and given 1000 health, so distances hold and the bolts
    // show as lost health without killing them.
    for (GameBody* e : {near, far}) {
        e->thinks = false;
        e->mass = 0;
        e->invMass = 0;
        e->health = 1000;
    }
    // With the ally at 300, the enemies are 100 away on the right and 150 away on the left, so a
    // positive vel.x means it chose the nearer.
    holdBothUntil(gameTime() + 1200, 8, ally, 300, 40);
    EXPECT_GT(ally->vel.x, 0) << "closes in on the nearer one";
    EXPECT_GT(ally->plasmaPistol.nextFireTime, 0);
    EXPECT_LT(near->health, 1000) << "its bolts do damage";
    EXPECT_EQ(far->health, 1000);
    // Within 32 units it strikes instead.
    holdBothUntil(gameTime() + 300, 8, ally, 300 + 100 - 24, 40);
    EXPECT_GT(ally->melee.nextFireTime, 0);
}

// It follows the player, so the player (or his drones) often stand between it and the enemy.
TEST_F(Bosses, FriendlySeesPastThePlayerToTheEnemyAhead)
{
    holdPlayerAt(8);
    // Ally at -100, player at 8 and enemy at 150 share height 8, which puts the player right in
    // the line of sight.
    Friendly* ally = spawn<Friendly>("friendly", -100, 8);
    GameBody* enemy = spawn<GameBody>("kamikazegrunt", 150, 8);
    enemy->thinks = false;
    enemy->mass = 0;
    enemy->invMass = 0;
    enemy->health = 1000;
    holdBothUntil(gameTime() + 400, 8, ally, -100, 8);
    EXPECT_GT(ally->plasmaPistol.nextFireTime, 0) << "the player hid the enemy from the fighter";
}

// The search light is on the enemy's side but nothing hurts it, nor a grunt waiting in limbo:
// the fighter hung by them, firing, instead of following the player or going for the grunt
// further off.
TEST_F(Bosses, FriendlyLeavesASearchLightAloneForTheEnemyBeyond)
{
    holdPlayerAt(8);
    Friendly* ally = spawn<Friendly>("friendly", 250, 40);
    spawn<SearchLight>("searchlight", 290, 40);
    // A grunt that lost a life and waits, unseen and untouchable, to come back.
    GameBody* waiting = spawn<GameBody>("meleegrunt", 270, 80);
    waiting->thinks = false;
    // With a life to spare, the huge hit sends the grunt into limbo instead of finishing it; the
    // far-off revive time keeps it there for the whole test.
    waiting->numlives = 2;
    waiting->takeDamage(100000, DamageType::railgun);
    ASSERT_TRUE(waiting->inlimbo);
    waiting->revivetime = gameTime() + 100000;
    GameBody* grunt = spawn<GameBody>("kamikazegrunt", 250 - 200, 40);
    grunt->thinks = false;
    grunt->mass = 0;
    grunt->invMass = 0;
    grunt->health = 1000;
    // The light is 40 to the right and the waiting grunt is up and to the right, while the only
    // valid target is 200 to the left. The sign of vel.x therefore tells which one it picked.
    holdBothUntil(gameTime() + 1200, 8, ally, 250, 40);
    EXPECT_LT(ally->vel.x, 0) << "closes in on the grunt, not the light";
    EXPECT_LT(ally->vel.y, 1) << "went up for the grunt in limbo";
    EXPECT_LT(grunt->health, 1000);
    gameInstance.killBody(grunt);
    frame();
    // With only the light about, it follows the player.
    ally->vel.setXYZ(0, 0, 0);
    const float firedAt = ally->plasmaPistol.nextFireTime;
    holdBothUntil(gameTime() + 600, 8, ally, 250, 40);
    EXPECT_LT(ally->vel.x, 0) << "steers towards the player";
    EXPECT_FLOAT_EQ(ally->plasmaPistol.nextFireTime, firedAt) << "fired at the light";
}

TEST_F(Bosses, FriendlyFollowsThePlayerWhenNoEnemyIsAbout)
{
    struct Case {
        float distance;
        const char* expect; // "towards", "keeps", "stops"
    };
    for (const Case& c : {Case{200, "towards"}, Case{50, "keeps"}, Case{350, "keeps"}, Case{450, "stops"}}) {
        SCOPED_TRACE(c.distance);
        holdPlayerAt(8);
        Friendly* ally = spawn<Friendly>("friendly", 8 + c.distance, 40);
        // An upward speed of 30, with gravity off, tells the outcomes apart: still 30 means the
        // ally left its velocity alone, 0 means it braked.
        ally->vel.setXYZ(0, 30, 0);
        ally->gravitymultiplier = 0;
        holdBothUntil(gameTime() + 150, 8, ally, 8 + c.distance, 40);
        const std::string e = c.expect;
        if (e == "towards")
            EXPECT_LT(ally->vel.x, 0);
        else if (e == "keeps")
            EXPECT_NEAR(ally->vel.y, 30, 0.01);
        else
            EXPECT_FLOAT_EQ(ally->vel.y, 0);
        gameInstance.killBody(ally);
        frame();
    }
}

TEST_F(Bosses, FriendlyIsSparedByThePlayersBlastsButNotByTheEnemys)
{
    holdPlayerAt(8);
    Friendly* ally = spawn<Friendly>("friendly", 1500, 40);
    // Raised from the usual 50 so that the ally survives the grunt's blast of 100 and the exact
    // loss can be read.
    ally->health = 500;
    radiusDamage(ally->pos, player, 64, 1, 100, DamageType::rocket);
    EXPECT_EQ(ally->health, 500);
    GameBody* grunt = spawn<GameBody>("kamikazegrunt", 1600, 40);
    // Same place, radius and damage as before; only the one who caused the blast differs, so that
    // alone decides whether the ally is hurt.
    radiusDamage(ally->pos, grunt, 64, 1, 100, DamageType::rocket);
    EXPECT_EQ(ally->health, 400);
}

} // namespace
