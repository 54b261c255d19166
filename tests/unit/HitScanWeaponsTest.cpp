/*
 * Fires real weapon objects into a small game world and checks the outcome through recorders: hits
 * and velocity on target bodies, plays and stops on the sound, and the particle systems left in
 * the particle manager. A test places targets or walls, constructs a weapon, calls fire with an
 * explicit time, and then reads those three records. Firing time is plain test data, so delays are
 * checked without waiting. The weapon definitions and the particle manager are shared global
 * state, which is why the fixtures save, restore and reinitialise them. A second fixture reuses
 * the first with a real window and measures where the beams light up pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/app/GameResourceBundle.h"
#include "core/console/GameVar.h"
#include "gameplay/GameBody.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/weapons/ChaingunWeapon.h"
#include "gameplay/weapons/LightningWeapon.h"
#include "gameplay/weapons/MeleeWeapon.h"
#include "gameplay/weapons/PistolWeapon.h"
#include "gameplay/weapons/PlasmaWeapon.h"
#include "gameplay/weapons/RailgunWeapon.h"
#include "gameplay/weapons/ShotgunWeapon.h"
#include "gameplay/weapons/WeaponDefinitions.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "support/DamageRecordingBody.h"
#include "support/NullSound.h"
#include "support/TestFiles.h"
#include "support/WindowlessGame.h"

namespace {

using Target = DamageRecordingBody;

// A windowless Game with a real QuadTree, a recording sound and the shipped particle
// definitions. The shooter stands at the origin and fires along +x.
class HitScanWeaponsTest : public WindowlessGameTest {
protected:
    HitScanWeaponsTest() : WindowlessGameTest(16384.0f) {}

    void SetUp() override
    {
        // A fatal assertion in the base set-up only returns from that function, so the failure has
        // to be tested here before the sound or the game is touched.
        WindowlessGameTest::SetUp();
        if (HasFatalFailure())
            return;
        // The recording sound answers every play request with channel 5. The lightning tests rely
        // on this number: it is what the gun must store as its loop channel and later hand back to
        // be stopped.
        sound->anyChannelAnswer = sound->onChannelAnswer = 5;
        shooter = place(new Target(), Vector(0, 0, 0), 20, 20);
        shooter->radius = 14.0f;
        shooter->takedamage = true;
        shooter->sideFlags.set(kSidePlayer);
        // The definitions are a global that one test overwrites completely. The copy taken here is
        // put back in TearDown, so later tests do not see the altered numbers.
        savedDefinitions = weaponDefinitions;
    }

    void TearDown() override
    {
        weaponDefinitions = savedDefinitions;
        WindowlessGameTest::TearDown();
    }

    // Takes a new body and returns it ready to be hit. The order matters: shape and position come
    // first, then the world vertices and bounds derived from them, and the tree insertion last,
    // since the tree files a body by where it lies. A failed insertion is reported with EXPECT
    // because ASSERT cannot be used in a function that returns a value.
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

    // The box is centred on the given point, so the face a shot along +x meets lies half the width
    // nearer: 190 for the default enemy at 200. The large health keeps the target alive through
    // several hits, the heaviest here being 400.
    Target* enemy(const Vector& at, float w = 20.0f, float h = 20.0f)
    {
        Target* t = place(new Target(), at, w, h);
        t->takedamage = true;
        t->health = 100000;
        t->sideFlags.set(kSideEnemy);
        return t;
    }

    // The near face is at x - 10, and the height of 4000 covers y from -2000 to 2000, so shots
    // fired from other rows or at a slant meet the wall as well.
    Body* wall(float x)
    {
        Body* b = place(new Body(), Vector(x, 0, 0), 20, 4000);
        b->setLevelMass(0);
        return b;
    }

    // Returns the systems in the manager's own order, skipping those without parameters. The
    // pointers are borrowed from the manager, so read them before it is updated or shut down.
    std::vector<ParticleSystem*> systemsOf(const std::string& id)
    {
        std::vector<ParticleSystem*> out;
        for (ParticleSystem* s : particleManager.systems)
            if (s->params && s->params->id == id)
                out.push_back(s);
        return out;
    }

    // Where a shot from the shooter along +x starts.
    Vector muzzle() const { return Vector(10, 0, 0); }

    Target* shooter = nullptr;
    WeaponDefinitions savedDefinitions;
    const Vector right{1, 0, 0};
};

struct Kind {
    const char* name;
    // Makes a fresh weapon on each call, which the caller has to delete. Tests therefore never
    // inherit a fire time or changed numbers from one another.
    std::function<FireableWeapon*()> make;
    float delay;
    int damage;
    float knockback;
};

// Expected values straight after construction, before any definition is applied. The trailing
// columns are delay, damage and knockback. The lightning gun really starts with damage 0, so a
// test that needs a hit from it sets a damage first.
const Kind kinds[] = {
    {"pistol", [] { return new PistolWeapon(); }, 500, 20, 20},
    {"chaingun", [] { return new ChaingunWeapon(); }, 100, 12, 20},
    {"shotgun", [] { return new ShotgunWeapon(); }, 800, 10, 8},
    {"plasmagun", [] { return new PlasmaWeapon(); }, 66, 5, 10},
    {"lightninggun", [] { return new LightningWeapon(); }, 900, 0, 0},
    {"railgun", [] { return new RailgunWeapon(); }, 1000, 100, 60},
    {"melee", [] { return new MeleeWeapon(); }, 900, 5, 0},
};

// ---- numbers and timing ----

TEST_F(HitScanWeaponsTest, ConstructorsSetEachKindsNumbersAndAreReady)
{
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<FireableWeapon> w(k.make());
        EXPECT_FLOAT_EQ(w->delay, k.delay);
        EXPECT_EQ(w->damage, k.damage);
        EXPECT_FLOAT_EQ(w->knockback, k.knockback);
        EXPECT_FLOAT_EQ(w->range, 8096.0f);
        EXPECT_FLOAT_EQ(w->spread, 800.0f);
        EXPECT_FLOAT_EQ(w->nextFireTime, 0.0f);
        EXPECT_FALSE(w->enemyWeapon);
        EXPECT_TRUE(w->isReady(0.0f));
    }
    EXPECT_EQ(ShotgunWeapon().numshots, 10);
    LightningWeapon lightning;
    EXPECT_EQ(lightning.loopChannel, -1);
    EXPECT_FALSE(lightning.looping);
    MeleeWeapon melee;
    EXPECT_FLOAT_EQ(melee.radius, 32.0f);
    EXPECT_EQ(melee.damageType, 1024);
}

TEST_F(HitScanWeaponsTest, DelayGatesEveryKind)
{
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<FireableWeapon> w(k.make());
        // One pellet is enough to test the timing and keeps the number of particle systems small.
        if (auto* shotgun = dynamic_cast<ShotgunWeapon*>(w.get()))
            shotgun->numshots = 1;
        w->range = 100.0f;
        EXPECT_TRUE(w->fire(shooter, Vector(0, 0, 0), right, 1000.0f));
        EXPECT_FLOAT_EQ(w->nextFireTime, 1000.0f + k.delay);
        // Taken after the accepted shot, so the two refused ones that follow can be shown to add
        // neither a sound nor a particle system.
        const size_t sounds = sound->plays.size();
        const size_t systems = particleManager.systems.size();
        EXPECT_FALSE(w->fire(shooter, Vector(0, 0, 0), right, 1000.0f)) << "not ready at the same time";
        // For the pistol, with a delay of 500, the shot at 1000 sets the next fire time to 1500. A
        // shot at 1499 is refused, and one at exactly 1500 is accepted.
        EXPECT_FALSE(w->fire(shooter, Vector(0, 0, 0), right, 1000.0f + k.delay - 1.0f));
        EXPECT_FLOAT_EQ(w->nextFireTime, 1000.0f + k.delay) << "a refused shot changes nothing";
        EXPECT_EQ(sound->plays.size(), sounds);
        EXPECT_EQ(particleManager.systems.size(), systems);
        EXPECT_TRUE(w->fire(shooter, Vector(0, 0, 0), right, 1000.0f + k.delay)) << "exactly at nextFireTime";
        w->resetDelay();
        EXPECT_TRUE(w->fire(shooter, Vector(0, 0, 0), right, 1000.0f + k.delay)) << "ready again after resetDelay";
        // With no delay the next fire time equals the time of the shot, 5000 + 0, and a weapon is
        // ready when the two are equal. The reset clears the waiting time left by the previous
        // shot.
        w->delay = 0.0f;
        w->resetDelay();
        EXPECT_TRUE(w->fire(shooter, Vector(0, 0, 0), right, 5000.0f));
        EXPECT_TRUE(w->fire(shooter, Vector(0, 0, 0), right, 5000.0f)) << "delay 0 fires every time";
        // Releases the trigger through the base class, which ends the lightning gun's sound loop
        // before the weapon is destroyed.
        w->unfire(5000.0f);
    }
}

TEST_F(HitScanWeaponsTest, ApplyDefinitionCopiesTheWeaponsElement)
{
    // The values follow the weapon's row number n: damage 30 + n, delay 400 + n, knockback 20 + n,
    // range 1000 + n and spread 10 + n. A field copied from the wrong place or from another
    // weapon's element therefore shows up as a wrong number. The initialisers are positional, and
    // the shotgun's starts with its pellet count, 7.
    weaponDefinitions.pistol = PistolDefinition{31, 401, 21, 1001, 0, 0, 0};
    weaponDefinitions.chaingun = ChaingunDefinition{32, 402, 22, 1002, 12, 0, 0};
    weaponDefinitions.shotgun = ShotgunDefinition{7, 33, 403, 23, 1003, 13};
    weaponDefinitions.plasmagun = PlasmagunDefinition{34, 404, 24, 1004, 14};
    weaponDefinitions.lightninggun = LightninggunDefinition{35, 405, 25, 1005, 15};
    weaponDefinitions.railgun = RailgunDefinition{36, 406, 26, 1006};
    const struct {
        FireableWeapon* w;
        int n;
        bool spreads;
    } rows[] = {{new PistolWeapon(), 1, false},  {new ChaingunWeapon(), 2, true}, {new ShotgunWeapon(), 3, true},
                {new PlasmaWeapon(), 4, true},   {new LightningWeapon(), 5, true}, {new RailgunWeapon(), 6, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.n);
        row.w->applyDefinition();
        EXPECT_EQ(row.w->damage, 30 + row.n);
        EXPECT_FLOAT_EQ(row.w->delay, 400.0f + row.n);
        EXPECT_FLOAT_EQ(row.w->knockback, 20.0f + row.n);
        EXPECT_FLOAT_EQ(row.w->range, 1000.0f + row.n);
        // The pistol and the railgun take no spread from their definitions, so they must still
        // hold the constructor's 800.
        EXPECT_FLOAT_EQ(row.w->spread, row.spreads ? 10.0f + row.n : 800.0f);
        delete row.w;
    }
    ShotgunWeapon shotgun;
    shotgun.applyDefinition();
    EXPECT_EQ(shotgun.numshots, 7);
    MeleeWeapon melee;
    melee.applyDefinition();
    EXPECT_EQ(melee.damage, 5) << "a melee weapon keeps its own numbers";
    EXPECT_FLOAT_EQ(melee.delay, 900.0f);
}

// ---- shots ----

TEST_F(HitScanWeaponsTest, PistolShotAtNothingShowsItsEffectsAtFullRange)
{
    PistolWeapon pistol;
    ASSERT_TRUE(pistol.fire(shooter, Vector(0, 0, 0), right, 0.0f));
    // A shot starts 10 units along its direction from the given position and then runs the whole
    // range, so a miss ends at 10 + 8096 = 8106.
    const float far = 10.0f + 8096.0f;
    for (const char* id : {"bullethit", "spark"}) {
        SCOPED_TRACE(id);
        std::vector<ParticleSystem*> s = systemsOf(id);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_TRUE(s[0]->origin.equals(Vector(far, 0, 0.2f))) << s[0]->origin.toString();
        EXPECT_TRUE(s[0]->endPoint.equals(Vector(far, 0, 0.2f)));
    }
    std::vector<ParticleSystem*> tracer = systemsOf("tracer");
    ASSERT_EQ(tracer.size(), 1u);
    // The tracer has no fixed starting point, so bounds are checked: it begins between the muzzle
    // at 10 and 4058, which is 10 plus half the range, and does not reach past the end of the
    // shot.
    EXPECT_GE(tracer[0]->origin.x, 10.0f);
    EXPECT_LE(tracer[0]->origin.x, 10.0f + 8096.0f / 2);
    EXPECT_LE(tracer[0]->endPoint.x, far);
    ASSERT_EQ(sound->plays.size(), 1u);
    EXPECT_EQ(sound->plays[0].key, 5);
    EXPECT_EQ(sound->plays[0].channel, -2) << "the player's gun takes any channel";
    EXPECT_TRUE(sound->plays[0].pos.equals(muzzle()));
    EXPECT_EQ(sound->plays[0].loops, 0);
}

TEST_F(HitScanWeaponsTest, PistolHitsTheEnemyNotItsOwner)
{
    Target* t = enemy(Vector(200, 0, 0));
    PistolWeapon pistol;
    ASSERT_TRUE(pistol.fire(shooter, Vector(0, 0, 0), right, 0.0f));
    ASSERT_EQ(t->hits.size(), 1u);
    EXPECT_EQ(t->hits[0].amount, 20);
    EXPECT_EQ(t->hits[0].type, DamageType::pistol);
    EXPECT_NEAR(t->vel.x, 20.0f, 1e-3);
    // The shot starts at x = 10, right on the edge of the shooter's own box, so the owner has to
    // be left out of the hit test.
    EXPECT_TRUE(shooter->hits.empty());
    std::vector<ParticleSystem*> hit = systemsOf("bullethit");
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_NEAR(hit[0]->origin.x, 190.0f, 0.01f);
}

TEST_F(HitScanWeaponsTest, EnemyWeaponsSoundOnTheirFixedChannels)
{
    // The chaingun and the lightning gun are absent because their sounds behave differently: one
    // picks among several keys and the other loops. Both have their own tests.
    struct Row {
        FireableWeapon* w;
        int key;
        int channel;
    } rows[] = {{new PistolWeapon(), 5, 2},  {new ShotgunWeapon(), 21, 3}, {new PlasmaWeapon(), 23, 3},
                {new RailgunWeapon(), 4, 2}, {new MeleeWeapon(), 36, 2}};
    for (Row& row : rows) {
        SCOPED_TRACE(row.key);
        // Emptied for each weapon so that entry 0 belongs to the weapon just fired. All of them
        // can fire at time 0 because each keeps its own next fire time.
        sound->plays.clear();
        row.w->enemyWeapon = true;
        row.w->range = 100.0f;
        ASSERT_TRUE(row.w->fire(shooter, Vector(0, 0, 0), right, 0.0f));
        ASSERT_EQ(sound->plays.size(), 1u);
        EXPECT_EQ(sound->plays[0].key, row.key);
        EXPECT_EQ(sound->plays[0].channel, row.channel);
        EXPECT_EQ(sound->plays[0].loops, 0);
        delete row.w;
    }
}

TEST_F(HitScanWeaponsTest, ChaingunPicksOneOfFourSoundsWithItsChannel)
{
    ChaingunWeapon gun;
    gun.enemyWeapon = true;
    gun.delay = 0.0f;
    gun.range = 50.0f;
    bool seen[4] = {false, false, false, false};
    // The sound is picked at random, so the test needs enough shots to see all four. With an even
    // pick, the chance that 200 shots miss one of them is about 4 × 0.75^200, which is negligible.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(gun.fire(shooter, Vector(0, 0, 0), right, 0.0f));
    ASSERT_EQ(sound->plays.size(), 200u);
    for (const RecordingSound::Play& p : sound->plays) {
        ASSERT_GE(p.key, 5);
        ASSERT_LE(p.key, 8);
        seen[p.key - 5] = true;
        // Keys 5 and 7 belong to channel 2, keys 6 and 8 to channel 3.
        EXPECT_EQ(p.channel, (p.key == 5 || p.key == 7) ? 2 : 3) << p.key;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

TEST_F(HitScanWeaponsTest, ShotgunFiresIndependentPelletsAndOneSound)
{
    // A tall target across the whole spread takes every pellet.
    Target* t = enemy(Vector(300, 0, 0), 20, 4000);
    ShotgunWeapon shotgun;
    ASSERT_TRUE(shotgun.fire(shooter, Vector(0, 0, 0), right, 0.0f));
    ASSERT_EQ(t->hits.size(), 10u);
    for (const Target::Hit& h : t->hits) {
        EXPECT_EQ(h.amount, 10);
        EXPECT_EQ(h.type, DamageType::shotgun);
    }
    // The tolerance is needed because a slanted pellet pushes slightly less than 8 along x, the
    // rest going into y.
    EXPECT_NEAR(t->vel.x, 80.0f, 0.5f) << "ten pushes of 8 along the pellets";
    EXPECT_EQ(systemsOf("bullethit").size(), 10u);
    EXPECT_EQ(systemsOf("tracer").size(), 10u);
    std::vector<ParticleSystem*> hits = systemsOf("bullethit");
    bool spread = false;
    // Comparing with the first pellet is enough: if none lies more than half a unit from it in y,
    // the pellets did not spread noticeably.
    for (ParticleSystem* s : hits)
        spread = spread || std::fabs(hits[0]->origin.y - s->origin.y) > 0.5f;
    EXPECT_TRUE(spread) << "each pellet spreads on its own";
    ASSERT_EQ(sound->plays.size(), 1u);
    EXPECT_EQ(sound->plays[0].key, 21);
}

TEST_F(HitScanWeaponsTest, ShotgunWithoutPelletsStillFiresAndSounds)
{
    Target* t = enemy(Vector(300, 0, 0), 20, 4000);
    ShotgunWeapon shotgun;
    shotgun.numshots = 0;
    EXPECT_TRUE(shotgun.fire(shooter, Vector(0, 0, 0), right, 0.0f)) << "so the ammunition is used";
    EXPECT_TRUE(t->hits.empty());
    EXPECT_TRUE(systemsOf("bullethit").empty());
    ASSERT_EQ(sound->plays.size(), 1u);
    EXPECT_EQ(sound->plays[0].key, 21);
}

TEST_F(HitScanWeaponsTest, QuadScalesOnlyTheDamage)
{
    // The factor multiplies a pellet's damage from 10 to 40, while the pellet count and the push
    // of 8 stay as they are.
    shooter->damagefactor = 4.0f;
    Target* t = enemy(Vector(300, 0, 0), 20, 4000);
    ShotgunWeapon shotgun;
    ASSERT_TRUE(shotgun.fire(shooter, Vector(0, 0, 0), right, 0.0f));
    ASSERT_EQ(t->hits.size(), 10u) << "as many pellets as without quad";
    for (const Target::Hit& h : t->hits)
        EXPECT_EQ(h.amount, 40);
    EXPECT_NEAR(t->vel.x, 80.0f, 0.5f) << "knockback unscaled";

    // Lies on another axis, so the rail shot along +y passes well clear of the first target, whose
    // near face is at x = 290.
    Target* u = enemy(Vector(0, 300, 0));
    RailgunWeapon rail;
    ASSERT_TRUE(rail.fire(shooter, Vector(0, 0, 0), Vector(0, 1, 0), 0.0f));
    ASSERT_EQ(u->hits.size(), 1u);
    EXPECT_EQ(u->hits[0].amount, 400);
    EXPECT_NEAR(u->vel.y, 60.0f, 1e-3);

    // A plain body has no damage scaling.
    Body plain;
    // This body is never added to the game; it serves just as the owner handed to fire.
    plain.radius = 14.0f;
    Target* v = enemy(Vector(-300, 0, 0));
    PistolWeapon pistol;
    ASSERT_TRUE(pistol.fire(&plain, Vector(0, 0, 0), Vector(-1, 0, 0), 0.0f));
    ASSERT_EQ(v->hits.size(), 1u);
    EXPECT_EQ(v->hits[0].amount, 20);
}

TEST_F(HitScanWeaponsTest, ZeroSpreadShootsStraightAlongTheDirection)
{
    // A unit vector, as 0.36 + 0.64 = 1, so lengths along it are true distances. The shot starts
    // at (6, 8) and ends at (6 + 4857.6, 8 + 6476.8) = (4863.6, 6484.8).
    const Vector dir(0.6f, 0.8f, 0.0f);
    const Vector start = Vector(0, 0, 0) + dir * 10.0f;
    const Vector end = start + dir * 8096.0f;
    ChaingunWeapon chaingun;
    PlasmaWeapon plasma;
    LightningWeapon lightning;
    for (FireableWeapon* w : std::vector<FireableWeapon*>{&chaingun, &plasma, &lightning})
        w->spread = 0.0f;
    ASSERT_TRUE(chaingun.fire(shooter, Vector(0, 0, 0), dir, 0.0f));
    ASSERT_TRUE(plasma.fire(shooter, Vector(0, 0, 0), dir, 0.0f));
    ASSERT_TRUE(lightning.fire(shooter, Vector(0, 0, 0), dir, 0.0f));
    std::vector<ParticleSystem*> hit = systemsOf("bullethit");
    // Three weapons fired but a single bullet hit is expected: the plasma gun and the lightning
    // gun show a beam instead.
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_NEAR(hit[0]->origin.x, end.x, 0.01f);
    EXPECT_NEAR(hit[0]->origin.y, end.y, 0.01f);
    for (const char* id : {"plasma", "lightning"}) {
        SCOPED_TRACE(id);
        std::vector<ParticleSystem*> beam = systemsOf(id);
        ASSERT_EQ(beam.size(), 1u);
        EXPECT_NEAR(beam[0]->origin.x, start.x, 1e-3);
        EXPECT_NEAR(beam[0]->origin.y, start.y, 1e-3);
        EXPECT_FLOAT_EQ(beam[0]->origin.z, 0.2f);
        EXPECT_NEAR(beam[0]->endPoint.x, end.x, 0.01f);
        EXPECT_NEAR(beam[0]->endPoint.y, end.y, 0.01f);
    }
}

TEST_F(HitScanWeaponsTest, PlasmaAndLightningHurtWithTheirOwnTypes)
{
    // Both guns keep their default spread here, so the target is tall enough to catch slanted
    // beams. Its near face is vertical, so the beam's end has x = 190 whatever the slant.
    Target* t = enemy(Vector(200, 0, 0), 20, 4000);
    PlasmaWeapon plasma;
    LightningWeapon lightning;
    lightning.damage = 9;
    ASSERT_TRUE(plasma.fire(shooter, Vector(0, 0, 0), right, 0.0f));
    ASSERT_TRUE(lightning.fire(shooter, Vector(0, 0, 0), right, 0.0f));
    ASSERT_EQ(t->hits.size(), 2u);
    EXPECT_EQ(t->hits[0].type, DamageType::plasma);
    EXPECT_EQ(t->hits[0].amount, 5);
    EXPECT_EQ(t->hits[1].type, DamageType::lightning);
    EXPECT_EQ(t->hits[1].amount, 9);
    ASSERT_EQ(systemsOf("plasma").size(), 1u);
    EXPECT_NEAR(systemsOf("plasma")[0]->endPoint.x, 190.0f, 0.01f) << "the beam ends at the hit";
    ASSERT_EQ(sound->plays.size(), 2u);
    EXPECT_EQ(sound->plays[0].key, 23);
}

TEST_F(HitScanWeaponsTest, LightningLoopsOneSoundWhileHeldAndStopsOnRelease)
{
    LightningWeapon gun;
    gun.delay = 0.0f;
    // The first shot starts the loop and stores the channel. The next four find the gun already
    // looping and add a beam but no sound.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(gun.fire(shooter, Vector(0, 0, 0), right, 100.0f * i));
    ASSERT_EQ(sound->plays.size(), 1u) << "one loop however often it fires";
    EXPECT_EQ(sound->plays[0].key, 22);
    EXPECT_EQ(sound->plays[0].channel, -1) << "any free channel";
    EXPECT_EQ(sound->plays[0].loops, -1);
    EXPECT_TRUE(gun.looping);
    EXPECT_EQ(gun.loopChannel, 5);
    EXPECT_EQ(systemsOf("lightning").size(), 5u);

    // Release stops the stored channel and sets it back to -1. Further releases then have nothing
    // to stop, so calling unfire in every idle frame is harmless.
    gun.unfire(600.0f);
    EXPECT_EQ(sound->stopped, std::vector<int>{5});
    EXPECT_FALSE(gun.looping);
    EXPECT_EQ(gun.loopChannel, -1);
    gun.unfire(625.0f);
    gun.unfire(650.0f);
    EXPECT_EQ(sound->stopped.size(), 1u) << "frames without firing stop nothing more";

    ASSERT_TRUE(gun.fire(shooter, Vector(0, 0, 0), right, 700.0f));
    EXPECT_EQ(sound->plays.size(), 2u) << "pressed again: a new loop";

    // An enemy's gun loops on any free channel too.
    LightningWeapon enemyGun;
    enemyGun.enemyWeapon = true;
    ASSERT_TRUE(enemyGun.fire(shooter, Vector(0, 0, 0), right, 0.0f));
    EXPECT_EQ(sound->plays.back().channel, -1);
}

TEST_F(HitScanWeaponsTest, LightningLoopRefusedBySoundLeavesNothingToStop)
{
    // An answer of -1 means that no channel was given. The gun still counts as looping while the
    // trigger is held, but with no channel stored the release must not ask the sound to stop
    // anything.
    sound->anyChannelAnswer = sound->onChannelAnswer = -1;
    LightningWeapon gun;
    ASSERT_TRUE(gun.fire(shooter, Vector(0, 0, 0), right, 0.0f));
    EXPECT_TRUE(gun.looping);
    EXPECT_EQ(gun.loopChannel, -1);
    gun.unfire(10.0f);
    EXPECT_TRUE(sound->stopped.empty());
    EXPECT_FALSE(gun.looping);
}

TEST_F(HitScanWeaponsTest, WeaponsWorkWithoutASoundSystem)
{
    game.sound = nullptr;
    LightningWeapon lightning;
    PistolWeapon pistol;
    // These checks are EXPECT rather than ASSERT so that a failure still reaches the line that
    // puts the sound back before TearDown.
    EXPECT_TRUE(lightning.fire(shooter, Vector(0, 0, 0), right, 0.0f));
    EXPECT_TRUE(pistol.fire(shooter, Vector(0, 0, 0), right, 0.0f));
    lightning.unfire(10.0f);
    EXPECT_FALSE(lightning.looping);
    game.sound = sound;
}

TEST_F(HitScanWeaponsTest, RailgunPiercesEnemiesAndItsBeamEndsAtTheWall)
{
    Target* a = enemy(Vector(100, 0, 0));
    Target* b = enemy(Vector(200, 0, 0));
    Target* c = enemy(Vector(300, 0, 0));
    // The near face is at 490, where the beam has to end. The enemy at 700 lies in range of the
    // railgun and is spared purely by the wall.
    wall(500);
    Target* behind = enemy(Vector(700, 0, 0));
    RailgunWeapon rail;
    ASSERT_TRUE(rail.fire(shooter, Vector(0, 0, 0), right, 0.0f));
    for (Target* t : {a, b, c}) {
        ASSERT_EQ(t->hits.size(), 1u);
        EXPECT_EQ(t->hits[0].type, DamageType::railgun);
        EXPECT_EQ(t->hits[0].amount, 100);
    }
    EXPECT_TRUE(behind->hits.empty());
    EXPECT_TRUE(shooter->hits.empty());
    std::vector<ParticleSystem*> beam = systemsOf("rail");
    ASSERT_EQ(beam.size(), 1u);
    EXPECT_TRUE(beam[0]->origin.equals(Vector(10, 0, 0.2f))) << beam[0]->origin.toString();
    EXPECT_NEAR(beam[0]->endPoint.x, 490.0f, 0.01f);
    ASSERT_EQ(sound->plays.size(), 1u);
    EXPECT_EQ(sound->plays[0].key, 4);
}

TEST_F(HitScanWeaponsTest, MeleeBlowHurtsAroundTheOriginWithItsDamageType)
{
    // Spans x from 17 to 23, inside the blow's radius of 32; the other target, at 200, is far
    // outside it.
    Target* near = enemy(Vector(20, 0, 0), 6, 6);
    Target* far = enemy(Vector(200, 0, 0), 6, 6);
    MeleeWeapon melee;
    // A melee weapon has no knockback by default, so one is set to make the push visible in the
    // velocity.
    melee.knockback = 5.0f;
    ASSERT_TRUE(melee.fire(shooter, Vector(0, 0, 0), right, 0.0f));
    ASSERT_EQ(near->hits.size(), 1u);
    EXPECT_EQ(near->hits[0].amount, 5);
    EXPECT_EQ(near->hits[0].type, 1024);
    EXPECT_GT(near->vel.x, 0.0f);
    EXPECT_TRUE(far->hits.empty());
    EXPECT_TRUE(shooter->hits.empty()) << "the owner is the blow's source";

    melee.damageType = DamageType::swarm;
    // The second blow comes at the same time 0 and would be refused by the delay of 900 without
    // this reset.
    melee.resetDelay();
    ASSERT_TRUE(melee.fire(shooter, Vector(0, 0, 0), right, 0.0f));
    EXPECT_EQ(near->hits.back().type, DamageType::swarm);

    std::vector<ParticleSystem*> shock = systemsOf("explosionshock");
    ASSERT_EQ(shock.size(), 2u);
    EXPECT_TRUE(shock[0]->origin.equals(Vector(0, 0, 0.1f)));
    ASSERT_EQ(sound->plays.size(), 2u);
    EXPECT_EQ(sound->plays[0].key, 36);
    EXPECT_TRUE(sound->plays[0].pos.equals(Vector(0, 0, 0))) << "at the origin";
}

} // namespace

#include <GL/gl.h>
#include <GL/glu.h>

#include "presentation/render/Renderer.h"
#include "support/RenderTestSupport.h"

namespace {

// The shots' effects drawn by the real renderer with the shipped particle definitions.
class HitScanWeaponsWindowTest : public HitScanWeaponsTest {
protected:
    static constexpr int width = 480;
    static constexpr int height = 360;

    // The window comes first because the particle manager needs its renderer. The working
    // directory is changed before the definitions are loaded from a relative path. The manager is
    // shut down and initialised again so that its init runs with the renderer already set.
    void SetUp() override
    {
        window.reset(new RenderWindow(width, height));
        ASSERT_TRUE(window->ok()) << window->error();
        HitScanWeaponsTest::SetUp();
        cwd.reset(new ScopedWorkingDir(BX_GAME_DIR));
        StdoutCapture quiet;
        particleManager.shutdown();
        particleManager.setRenderer(&window->renderer());
        particleManager.init();
        particleManager.loadDefinitions("data/particles/particles.xml");
    }

    void TearDown() override
    {
        HitScanWeaponsTest::TearDown();
        // The manager must let go of the renderer before the window that owns it is destroyed, or
        // it would keep a dangling pointer.
        particleManager.setRenderer(nullptr);
        cwd.reset();
        window.reset();
    }

    // A few particle steps, then one world frame with the camera over the middle of the shots.
    std::vector<Rgba> draw()
    {
        Renderer& renderer = window->renderer();
        for (int i = 0; i < 4; ++i)
            particleManager.update(ParticleManager::stepSeconds, &renderer);
        renderer.beginFrame();
        renderer.setCamera(200, 0, -520);
        particleManager.draw(&renderer);
        return window->readPixels(0, 0, width, height);
    }

    // Window column of a world x on the effects' plane, with the frame's matrices.
    double columnOf(float x)
    {
        // Reads the matrices left by the last frame, so call it after draw, while that camera is
        // still set. The height of 0.2 is the plane on which the shots' effects lie.
        GLdouble model[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLdouble wx = 0, wy = 0, wz = 0;
        gluProject(x, 0.0, 0.2, model, projection, viewport, &wx, &wy, &wz);
        return wx;
    }

    TempDir dir;
    std::unique_ptr<RenderWindow> window;
    std::unique_ptr<ScopedWorkingDir> cwd;
};

TEST_F(HitScanWeaponsWindowTest, BeamsAndTracersShowWhereTheShotsWent)
{
    // Its near face is at x = 410, the same x that is later turned into a window column. The wall
    // is tall enough to stop the shots from all four rows.
    wall(420);
    const float rows[] = {150, 50, -50, -150};
    RailgunWeapon rail;
    PlasmaWeapon plasma;
    LightningWeapon lightning;
    ShotgunWeapon shotgun;
    // The two beams run straight along their rows, and the shotgun's pellets stay closer together
    // than with the default spread of 800.
    plasma.spread = lightning.spread = 0.0f;
    shotgun.spread = 200.0f;
    // The shots start from the position passed in, not from the shooter's own, so one shooter can
    // fire along four separate rows.
    ASSERT_TRUE(rail.fire(shooter, Vector(0, rows[0], 0), right, 0.0f));
    ASSERT_TRUE(plasma.fire(shooter, Vector(0, rows[1], 0), right, 0.0f));
    ASSERT_TRUE(lightning.fire(shooter, Vector(0, rows[2], 0), right, 0.0f));
    ASSERT_TRUE(shotgun.fire(shooter, Vector(0, rows[3], 0), right, 0.0f));
    lightning.unfire(0.0f);

    std::vector<Rgba> pixels = draw();
    const double wallColumn = columnOf(410.0f);
    // The wall's column must fall inside the right half of the window. Otherwise one side would
    // have few or no columns, and an empty count beyond the wall would prove nothing.
    ASSERT_GT(wallColumn, width * 0.5);
    ASSERT_LT(wallColumn, width);
    ASSERT_TRUE(window->saveScreenshot(dir.file("hitscan.png")));

    // Lit pixels on the left and the right of the wall, anywhere in the window.
    int before = 0, beyond = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba& p = pixels[static_cast<size_t>(y) * width + x];
            // A pixel counts as lit when its three channels add up to more than 90, which leaves
            // out a dark background. Two columns past the wall still count as before it, to allow
            // for the soft edge of an effect.
            if (p.r + p.g + p.b > 90)
                (x < wallColumn + 2 ? before : beyond)++;
        }
    }
    EXPECT_GT(before, 500) << "the beams are drawn";
    // Allows a few stray pixels in proportion to what was drawn: with 1000 lit pixels before the
    // wall, fewer than 1000 / 50 + 20 = 40 may lie beyond it.
    EXPECT_LT(beyond, before / 50 + 20) << "nothing is drawn past the wall";
}

} // namespace
