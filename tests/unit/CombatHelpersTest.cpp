/*
 * Checks the combat functions by calling them on bodies placed in a windowless game and reading
 * back velocities, recorded hits and end points. The fixture puts each body both in the game's
 * list and in its quad tree, so blasts and shots find it as they would in a level. The effect
 * tests instead look at what the calls leave in the global particle manager and in game.overlay.
 * Bodies are centred on their positions, so most expected numbers follow from a position plus or
 * minus half a size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/app/GameResourceBundle.h"
#include "core/console/GameVar.h"
#include "core/util/RGBAColour.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/GameBody.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/weapons/PistolWeapon.h"
#include "gameplay/weapons/RocketProjectile.h"
#include "gameplay/weapons/RocketWeapon.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/fx/SimpleFadeOverlay.h"
#include "support/DamageRecordingBody.h"
#include "support/TestFiles.h"
#include "support/WindowlessGame.h"

namespace {

// A GameBody that remembers every hit it was handed.
class Target : public DamageRecordingBody {
public:
    // Counts calls, so that a test can tell a push without pain from a real hit.
    void spawnPainEffect() override { ++painEffects; }

    int painEffects = 0;
};

// A windowless Game with a real QuadTree and the shipped particle definitions; bodies are
// filed in the tree as a loaded level files them.
class CombatHelpersTest : public WindowlessGameTest {
protected:
    // One real world step of that length.
    void frame(float ms)
    {
        // The clock has to move before the two updates run, as they get no step length of their
        // own.
        ticks += ms;
        game.updateTicks();
        game.updateWorld();
    }

    // Shape and position come before the world vertices, and those before the bounds, because each
    // step uses the result of the one before. The tree insert comes last, once the bounds are
    // final. Its result is checked because a body that was not filed could make a "was not hit"
    // test pass for the wrong reason.
    template <class T>
    T* place(T* body, const Vector& at, float w, float h)
    {
        body->makeRectangleWhite(w, h);
        body->setPosition(at);
        Body::updateWorldVertices(body);
        body->calculateBounds();
        game.addBody(body, true);
        EXPECT_TRUE(game.quadTree.insert(body));
        return body;
    }

    // A movable enemy that can be hurt.
    Target* enemy(const Vector& at, float size = 20.0f)
    {
        // Starts on the enemy side with health well above the 100 points of the strongest direct
        // call. Tests that need another side must replace or clear that flag, as setting a second
        // one would leave the body on both.
        Target* t = place(new Target(), at, size, size);
        t->takedamage = true;
        t->health = 1000;
        t->sideFlags.set(kSideEnemy);
        return t;
    }

    // Solid level geometry: not an entity, immovable.
    Body* wall(float x)
    {
        // A wall at x spans x - 10 to x + 10 and y from -200 to 200, so a shot along the x axis
        // from the left meets it at x - 10.
        Body* b = place(new Body(), Vector(x, 0, 0), 20, 400);
        b->setLevelMass(0);
        return b;
    }
};

// Speed in the x-y plane; z is left out.
float speedOf(const Body* b)
{
    return std::sqrt(b->vel.x * b->vel.x + b->vel.y * b->vel.y);
}

// ---- area damage ----

TEST_F(CombatHelpersTest, BlastAtABodyThrowsItStraightUpWithFullDamage)
{
    // The blast centre is lowered by 0.1 before the push is worked out, so a body exactly at the
    // given point lies 0.1 above it and gets a clear direction. That gives 59.9 * 2 * 1.5 = 179.7
    // upwards and nothing sideways.
    Target* t = enemy(Vector(100, 100, 0));
    radiusDamage(Vector(100, 100, 0), nullptr, 60.0f, 1.0f, 25, DamageType::grenade);
    EXPECT_NEAR(t->vel.x, 0.0f, 1e-3);
    EXPECT_NEAR(t->vel.y, 179.7f, 0.01f) << "(60 - 0.1) * 120/60 * 1.5";
    ASSERT_EQ(t->hits.size(), 1u);
    EXPECT_EQ(t->hits[0].amount, 25);
    EXPECT_EQ(t->hits[0].type, DamageType::grenade);
}

TEST_F(CombatHelpersTest, BlastPushFallsTowardTheRadiusAndDamageDoesNot)
{
    // The bodies are 4 units wide and lie 10, 50 and 800 units from a blast of radius 60, so two
    // are inside and one is far outside.
    Target* near = enemy(Vector(10, 0, 0), 4);
    Target* edge = enemy(Vector(-50, 0, 0), 4);
    Target* away = enemy(Vector(0, 800, 0), 4);
    radiusDamage(Vector(0, 0, 0), nullptr, 60.0f, 2.0f, 7, DamageType::explosion);
    // Pushed away from the centre along x, a little upwards from the lowered centre.
    EXPECT_GT(near->vel.x, 0.0f);
    EXPECT_LT(edge->vel.x, 0.0f);
    EXPECT_GT(speedOf(near), speedOf(edge));
    // The distance is sqrt(10 * 10 + 0.1 * 0.1), about 10.0005, because of the lowered centre. The
    // push is (60 - 10.0005) * 120/60 * 2, and its x share is 10/10.0005 of that, about 199.99.
    // The second factor of 2 is the knockback passed in the call.
    EXPECT_NEAR(near->vel.x, (60.0f - std::sqrt(100.0f + 0.01f)) * 2.0f * 2.0f * 10.0f / std::sqrt(100.01f), 0.05f);
    ASSERT_EQ(near->hits.size(), 1u);
    ASSERT_EQ(edge->hits.size(), 1u);
    EXPECT_EQ(near->hits[0].amount, 7);
    EXPECT_EQ(edge->hits[0].amount, 7) << "full damage at every distance";
    EXPECT_TRUE(away->hits.empty());
    EXPECT_FLOAT_EQ(speedOf(away), 0.0f);
}

TEST_F(CombatHelpersTest, PlayerSideBlastPushesButSparesItsOwnSide)
{
    Target* player = enemy(Vector(0, 0, 0));
    // Assigning a new value drops the enemy flag that enemy() set.
    player->sideFlags = BitFlags(kSidePlayer);
    Target* drone = enemy(Vector(20, 0, 0), 6);
    drone->sideFlags = BitFlags(kSidePlayer);
    Target* foe = enemy(Vector(-20, 0, 0), 6);
    Body* crate = place(new Body(), Vector(0, 20, 0), 6, 6);

    radiusDamage(Vector(0, 0, 0), player, 64.0f, 1.0f, 40, DamageType::rocket);

    EXPECT_TRUE(player->hits.empty()) << "never the source";
    EXPECT_TRUE(drone->hits.empty()) << "same side as the source";
    ASSERT_EQ(foe->hits.size(), 1u);
    EXPECT_EQ(foe->hits[0].type, DamageType::rocket);
    EXPECT_GT(player->vel.y, 100.0f) << "the source is still pushed";
    EXPECT_GT(drone->vel.x, 0.0f);
    EXPECT_GT(speedOf(crate), 0.0f) << "plain bodies are pushed, never hurt";
}

TEST_F(CombatHelpersTest, EnemyBlastHurtsPlayerSideBodies)
{
    // The roles of the test above turned round: the source is on the enemy side and still takes no
    // damage from its own blast.
    Target* kamikaze = enemy(Vector(0, 0, 0));
    Target* player = enemy(Vector(20, 0, 0), 6);
    player->sideFlags = BitFlags(kSidePlayer);
    radiusDamage(Vector(0, 0, 0), kamikaze, 64.0f, 1.0f, 40, DamageType::explosion);
    EXPECT_EQ(player->hits.size(), 1u);
    EXPECT_TRUE(kamikaze->hits.empty());
}

TEST_F(CombatHelpersTest, DegenerateBlastsLeaveNoUndefinedVelocity)
{
    // The push scales with 120/radius and with a direction divided by the distance, so a radius of
    // 0 and a distance of 0 are the two inputs that could produce infinity or NaN.
    Target* t = enemy(Vector(0, 0, 0));
    radiusDamage(Vector(0, 0, 0), nullptr, 0.0f, 1.0f, 40, DamageType::explosion);
    EXPECT_TRUE(t->hits.empty()) << "a blast of no size reaches nothing";
    EXPECT_FLOAT_EQ(speedOf(t), 0.0f);

    // The lowered centre exactly on the body: no direction to push in, damage all the same.
    radiusDamage(Vector(0, 0.1f, 0), nullptr, 60.0f, 1.0f, 40, DamageType::explosion);
    EXPECT_TRUE(std::isfinite(t->vel.x) && std::isfinite(t->vel.y)) << t->vel.toString();
    // One hit in total, as the first blast added none.
    EXPECT_EQ(t->hits.size(), 1u);
}

// ---- hit-scan ----

TEST_F(CombatHelpersTest, ShotStopsAtFirstTargetPushesAndHurtsIt)
{
    Target* first = enemy(Vector(200, 0, 0));
    Target* second = enemy(Vector(300, 0, 0));
    Vector hit;
    // The direction is scaled to length 1 before the knockback is applied: 20 gives a speed of 20,
    // however long the shot is.
    hitScanAttack(Vector(0, 0, 0), Vector(1000, 0, 0), nullptr, &hit, 20.0f, 12, DamageType::chaingun);
    EXPECT_NEAR(hit.x, 190.0f, 0.01f) << "the near edge of the first target";
    EXPECT_NEAR(hit.y, 0.0f, 0.01f);
    ASSERT_EQ(first->hits.size(), 1u);
    EXPECT_EQ(first->hits[0].amount, 12);
    EXPECT_EQ(first->hits[0].type, DamageType::chaingun);
    EXPECT_NEAR(first->vel.x, 20.0f, 1e-3) << "knockback along the unit shot direction";
    EXPECT_TRUE(second->hits.empty());
}

TEST_F(CombatHelpersTest, ShotSkipsOwnerPassThroughAndNonSolidBodies)
{
    // The shot starts at the owner's own centre. If one of the others stopped it, the hit would
    // lie at x = 90 for the pickup or 140 for the ghost, not at the wall's face at 240.
    Target* owner = enemy(Vector(0, 0, 0));
    Target* pickup = enemy(Vector(100, 0, 0));
    pickup->hitFlags.set(kHitFlagShotsPass);
    Target* ghost = enemy(Vector(150, 0, 0));
    ghost->solid = false;
    Body* w = wall(250);
    Vector hit;
    hitScanAttack(Vector(0, 0, 0), Vector(1000, 0, 0), owner, &hit, 20.0f, 10, DamageType::pistol);
    EXPECT_NEAR(hit.x, 240.0f, 0.01f) << "the wall behind them";
    EXPECT_TRUE(owner->hits.empty());
    EXPECT_TRUE(pickup->hits.empty());
    EXPECT_TRUE(ghost->hits.empty());
    EXPECT_FLOAT_EQ(speedOf(w), 0.0f);
}

TEST_F(CombatHelpersTest, ShotAtInvulnerableBodyStopsThereWithoutPain)
{
    Target* door = enemy(Vector(100, 0, 0));
    // Even with showdamage set, a body that takes no damage must record no hit and show no pain,
    // while it still stops the shot at its near edge, 100 - 10.
    door->takedamage = false;
    door->showdamage = true;
    Vector hit;
    hitScanAttack(Vector(0, 0, 0), Vector(1000, 0, 0), nullptr, &hit, 20.0f, 10, DamageType::pistol);
    EXPECT_NEAR(hit.x, 90.0f, 0.01f);
    EXPECT_TRUE(door->hits.empty());
    EXPECT_EQ(door->painEffects, 0);
    EXPECT_NEAR(door->vel.x, 20.0f, 1e-3) << "still pushed";
}

TEST_F(CombatHelpersTest, ShotThatHitsNothingEndsAtItsEndPoint)
{
    // Filled with other values first, so that a call which left the point untouched would fail.
    Vector hit(1, 2, 3);
    hitScanAttack(Vector(0, 0, 0), Vector(500, 300, 0), nullptr, &hit, 20.0f, 10, DamageType::pistol);
    EXPECT_TRUE(hit.equals(Vector(500, 300, 0)));
    // A caller that does not want the point may pass none.
    hitScanAttack(Vector(0, 0, 0), Vector(500, 300, 0), nullptr, nullptr, 20.0f, 10, DamageType::pistol);
}

TEST_F(CombatHelpersTest, RailPiercesEveryEnemyAndStopsAtTheFirstWall)
{
    Target* a = enemy(Vector(100, 0, 0));
    Target* b = enemy(Vector(200, 0, 0));
    Target* c = enemy(Vector(300, 0, 0));
    Target* pickup = enemy(Vector(350, 0, 0));
    pickup->hitFlags.set(kHitFlagShotsPass);
    wall(400);
    Target* beyond = enemy(Vector(500, 0, 0));
    // A second wall further on shows that the nearest one ends the shot, not the last one found.
    wall(600);
    Vector hit;
    piercingHitScanAttack(Vector(0, 0, 0), Vector(2000, 0, 0), nullptr, &hit, 60.0f, 100);
    // Neither damage nor knockback is used up on the way: the third body gets the same 100 and 60
    // as the first.
    for (Target* t : {a, b, c}) {
        ASSERT_EQ(t->hits.size(), 1u);
        EXPECT_EQ(t->hits[0].amount, 100);
        EXPECT_EQ(t->hits[0].type, DamageType::railgun);
        EXPECT_NEAR(t->vel.x, 60.0f, 1e-3);
    }
    EXPECT_TRUE(pickup->hits.empty());
    EXPECT_TRUE(beyond->hits.empty());
    EXPECT_NEAR(hit.x, 390.0f, 0.01f) << "the first wall";
}

TEST_F(CombatHelpersTest, RailWithoutWallEndsAtFullRange)
{
    Target* a = enemy(Vector(100, 0, 0));
    Vector hit;
    piercingHitScanAttack(Vector(0, 0, 0), Vector(800, 0, 0), nullptr, &hit, 60.0f, 100);
    EXPECT_EQ(a->hits.size(), 1u);
    // The pierced body does not count as the end of the shot, which would have given x = 90.
    EXPECT_TRUE(hit.equals(Vector(800, 0, 0))) << hit.toString();
}

TEST_F(CombatHelpersTest, BodyThrownByABlastIsShotWhereItLanded)
{
    Target* t = enemy(Vector(0, 0, 0));
    // The body has to be among the active ones for the world step to move it.
    game.addActiveBody(t);
    // At 40 of 100 units the push is about 60 * 120/100 = 72 units a second. The 40 frames of 25
    // ms make one second, enough to carry the body beyond 50. The blast's 0 damage is still
    // recorded as a hit, so the later shot is hits[1].
    radiusDamage(Vector(-40, 0, 0), nullptr, 100.0f, 1.0f, 0, DamageType::explosion);
    ASSERT_GT(t->vel.x, 50.0f);
    for (int i = 0; i < 40; ++i)
        frame(25.0f);
    ASSERT_GT(t->pos.x, 50.0f) << "the world step moved it";
    Vector hit;
    const float x = t->pos.x;
    // Shot straight up through the body's current x, so it enters at the lower edge, 10 below the
    // centre.
    hitScanAttack(Vector(x, -500, 0), Vector(x, 500, 0), nullptr, &hit, 0.0f, 9, DamageType::pistol);
    ASSERT_EQ(t->hits.size(), 2u) << "the tree follows the body, so the shot finds it";
    EXPECT_EQ(t->hits[1].amount, 9);
    EXPECT_NEAR(hit.y, t->pos.y - 10.0f, 0.5f);
}

// ---- effects ----

TEST_F(CombatHelpersTest, ExplosionFlashIsAFadingWhiteOverlayReplacingTheLast)
{
    spawnBeam("rail", Vector(0, 0, 0), Vector(10, 0, 0));
    flashExplosionOverlay();
    SimpleFadeOverlay* first = dynamic_cast<SimpleFadeOverlay*>(game.overlay);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->duration, 0.5f);
    EXPECT_EQ(first->colour.toString(), RGBAColour(255, 255, 255, 150).toString());
    // Alpha falls from 150 at 300 a second, so it reaches 0 just as the duration of 0.5 seconds
    // ends.
    EXPECT_EQ(first->colourVelocity.toString(), RGBAColour(0, 0, 0, -300).toString());
    EXPECT_TRUE(first->additive);
    EXPECT_TRUE(first->textured);
    EXPECT_EQ(first->texture, "data/particles/cloud.png");
    // The pointer in first is not read after this call, since the overlay it names may have been
    // replaced.
    flashExplosionOverlay();
    EXPECT_NE(game.overlay, nullptr);
}

// An explosion as the player leaves through an exit, or in the first second of the next level:
// the fade from black goes on, instead of the flash showing either level at once.
TEST_F(CombatHelpersTest, AFlashLeavesAFadeFromBlackRunning)
{
    game.startFadeOverlay();
    OverlayEffect* fade = game.overlay;
    ASSERT_NE(fade, nullptr);
    flashExplosionOverlay();
    EXPECT_EQ(game.overlay, fade);
    // Gibs must leave the fade alone as well. No frame runs in this test, so the fade's alpha is
    // still at its full 255.
    spawnGibs(100, 200, 4, 10, Vector(0, 0, 0));
    EXPECT_EQ(game.overlay, fade);
    EXPECT_FALSE(game.overlay->additive);
    EXPECT_FLOAT_EQ(game.overlay->colour.a, 255.0f);

    // Once it is over, explosions flash again.
    game.deleteOverlay();
    flashExplosionOverlay();
    ASSERT_NE(game.overlay, nullptr);
    EXPECT_TRUE(game.overlay->additive);
}

TEST_F(CombatHelpersTest, TracerStaysInTheFirstPartOfTheShotAndNeverPassesTheHit)
{
    const Vector start(0, 0, 0);
    const Vector hit(400, 0, 0);
    // Origins and lengths vary from call to call, so the limits are checked over many tracers.
    for (int i = 0; i < 200; ++i)
        spawnTracer(start, hit);
    int tracers = 0;
    for (ParticleSystem* s : particleManager.systems) {
        ASSERT_EQ(s->params->id, "tracer");
        ++tracers;
        EXPECT_GE(s->origin.x, 0.0f);
        EXPECT_LE(s->origin.x, 200.0f) << "starts in the first half";
        EXPECT_GT(s->endPoint.x, s->origin.x);
        EXPECT_LE(s->endPoint.x, 400.0f + 1e-3);
        EXPECT_FLOAT_EQ(s->origin.z, 0.2f);
        EXPECT_FLOAT_EQ(s->endPoint.z, 0.2f);
    }
    EXPECT_EQ(tracers, 200);

    // A short shot: every streak is cut at the hit.
    particleManager.destroyAllSystems();
    // With a shot of 20 units the streak starts somewhere in the first 10 and would run past the
    // end, so its end point is set to the hit itself.
    for (int i = 0; i < 50; ++i)
        spawnTracer(start, Vector(20, 0, 0));
    for (ParticleSystem* s : particleManager.systems)
        EXPECT_FLOAT_EQ(s->endPoint.x, 20.0f);
}

TEST_F(CombatHelpersTest, TracerOfAShotOfNoLengthIsNotDrawn)
{
    // Two equal points give no direction to draw a streak along.
    spawnTracer(Vector(5, 5, 0), Vector(5, 5, 0));
    EXPECT_TRUE(particleManager.systems.empty());
}

TEST_F(CombatHelpersTest, SpreadMovesTheEndSidewaysOnlyAndNotAtAllForZero)
{
    // Already of length 1 (0.36 + 0.64), so the dot product below is the offset along the shot in
    // units.
    const Vector dir(0.6f, 0.8f, 0.0f);
    const Vector end = dir * 1000.0f;
    EXPECT_TRUE(spreadShotEnd(end, dir, 0.0f).equals(end));
    float widest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        Vector moved = spreadShotEnd(end, dir, 100.0f);
        Vector off = moved - end;
        EXPECT_NEAR(off.dot(dir), 0.0f, 1e-2) << "sideways to the shot";
        EXPECT_FLOAT_EQ(off.z, 0.0f);
        const float len = std::sqrt(off.x * off.x + off.y * off.y);
        EXPECT_LE(len, 100.0f + 1e-3);
        // A spread that moved nothing would pass the checks above; the widest offset rules that
        // out.
        widest = std::max(widest, len);
    }
    EXPECT_GT(widest, 30.0f) << "the spread is used";
}

TEST_F(CombatHelpersTest, ShotLeavesJustInsideTheOwnersRimAndQuadScalesDamage)
{
    Target* owner = enemy(Vector(0, 0, 0), 20);
    owner->radius = 16.0f;
    // The shot leaves 4 units inside the radius, measured from the point passed in and not from
    // the owner's position: 10 + (16 - 4) = 22. Without an owner the point comes back unchanged.
    const Vector s = shotStart(owner, Vector(10, 10, 0), Vector(0, 1, 0));
    EXPECT_TRUE(s.equals(Vector(10, 22, 0))) << s.toString();
    EXPECT_TRUE(shotStart(nullptr, Vector(10, 10, 0), Vector(0, 1, 0)).equals(Vector(10, 10, 0)));
    owner->damagefactor = 4.0f;
    EXPECT_EQ(scaledShotDamage(owner, 20), 80);
    Body plain;
    EXPECT_EQ(scaledShotDamage(&plain, 20), 20);
    EXPECT_EQ(scaledShotDamage(nullptr, 20), 20);
}

// A boss drawn 128 units wide leaves its shots 86 units from its centre (its radius reaches its
// corners), past a wall of up to 22 units that it stands against: its shots came out on the
// wall's far side.
TEST_F(CombatHelpersTest, AShotNeverStartsBeyondWhatStandsBetweenTheOwnersCentreAndItsRim)
{
    Target* boss = enemy(Vector(0, 0, 0), 128);
    // Without mass the boss stays at the origin when pushed, so the distances below hold
    // throughout the test.
    boss->mass = 0.0f;
    boss->invMass = 0.0f;
    // The wall covers x from 66 to 84. The boss's radius is 64 * sqrt(2), about 90.5, so its rim
    // start at 86.5 would lie beyond the wall. In that case the shot starts at the centre instead.
    Body* thin = place(new Body(), Vector(75, 0, 0), 18, 400);
    thin->setLevelMass(0);
    Target* behind = enemy(Vector(140, 0, 0), 20);
    behind->sideFlags.clear(kSideEnemy);
    behind->sideFlags.set(kSidePlayer);
    const Vector right(1, 0, 0);
    EXPECT_TRUE(shotStart(boss, boss->pos, right).equals(boss->pos)) << shotStart(boss, boss->pos, right).toString();
    // Away from the wall the shot leaves at the rim as before, also past what shots pass (a jump
    // pad under the boss's side).
    GameBody* pad = place(new GameBody(), Vector(-75, 0, 0), 18, 40);
    pad->hitFlags.set(kHitFlagShotsPass);
    pad->setLevelMass(0);
    const Vector left = shotStart(boss, boss->pos, Vector(-1, 0, 0));
    EXPECT_NEAR(left.x, -(boss->radius - 4.0f), 1e-3f);

    // The hit-scan shot stops at the wall.
    PistolWeapon pistol;
    pistol.damage = 10;
    pistol.spread = 0.0f;
    pistol.range = 1000.0f;
    pistol.enemyWeapon = true;
    // The result is asserted because a weapon that did not fire would leave the body behind the
    // wall unhurt too.
    ASSERT_TRUE(pistol.fire(boss, boss->pos, right, 1000.0f));
    EXPECT_TRUE(behind->hits.empty()) << "the pistol shot hit the body behind the wall";

    // A rocket sets out on the boss's side and bursts there.
    RocketWeapon launcher;
    launcher.enemyWeapon = true;
    ASSERT_TRUE(launcher.fire(boss, boss->pos, right, 1000.0f));
    RocketProjectile* rocket = nullptr;
    // The launcher does not hand back its projectile, so it is looked up among the game's bodies.
    for (Body* body : game.bodies)
        if (auto* r = dynamic_cast<RocketProjectile*>(body))
            rocket = r;
    ASSERT_NE(rocket, nullptr);
    // The wall's near face is at 75 - 9 = 66.
    EXPECT_LT(rocket->pos.x, 66.0f) << "the rocket started inside the wall or past it";
    for (int i = 0; i < 20; ++i)
        frame(25);
    EXPECT_TRUE(behind->hits.empty()) << "the rocket's blast reached the body behind the wall";

    // Pressed against the boss's side, within the rim its radius gives (86 units out), a body
    // is hit point blank instead of being passed by a shot that starts behind it.
    Target* pressed = enemy(Vector(0, -72, 0), 16);
    pressed->sideFlags.clear(kSideEnemy);
    pressed->sideFlags.set(kSidePlayer);
    const Vector down(0, -1, 0);
    EXPECT_TRUE(shotStart(boss, boss->pos, down).equals(boss->pos)) << shotStart(boss, boss->pos, down).toString();
    // Makes the second shot independent of the delay left by the first.
    pistol.resetDelay();
    ASSERT_TRUE(pistol.fire(boss, boss->pos, down, 3000.0f));
    EXPECT_FALSE(pressed->hits.empty()) << "the shot started past the body pressed against the boss";
}

} // namespace
