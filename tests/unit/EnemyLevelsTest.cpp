/*
 * Pins down the enemy settings by kind and level: class, health, picture, weapon, cash drop and
 * target handling. Most tests build an enemy by type name through the fixture's factory, apply a
 * level and compare the fields with a table of expected values. Others call setParams,
 * applyStartState or syncState in turn, because the level's picture and its health take effect at
 * different moments. The sniper's aim is checked on its own as plain vector geometry, without a
 * factory or an enemy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <typeinfo>

#include "core/world/Body.h"
#include "objects/GameBodyFactory.h"
#include "objects/enemies/Bacteria.h"
#include "objects/enemies/ChaingunGrunt.h"
#include "objects/enemies/Egg.h"
#include "objects/enemies/EggLayer.h"
#include "objects/enemies/EnemyBase.h"
#include "objects/enemies/KamikazeGrunt.h"
#include "objects/enemies/MeleeGrunt.h"
#include "objects/enemies/PlasmaGrunt.h"
#include "objects/enemies/RocketGrunt.h"
#include "objects/enemies/ShotgunGrunt.h"
#include "objects/enemies/Sniper.h"
#include "objects/enemies/SpawnerGrunt.h"
#include "objects/enemies/Swarmer.h"

namespace {

// The picture no freshly created enemy may have as its texture.
const std::string kSmiley = "data/images/debugsmiley.tga";

// Googletest builds a new fixture for each test, so every test starts with its own factory and
// freshly registered prototypes.
class EnemyLevels : public ::testing::Test {
protected:
    void SetUp() override { factory.registerPrototypes(); }

    // A new enemy of that type name with the level applied as a spawning object applies it.
    std::unique_ptr<EnemyBase> make(const std::string& type, int level)
    {
        std::unique_ptr<EnemyBase> enemy(dynamic_cast<EnemyBase*>(factory.create(type)));
        // A type that is no EnemyBase gives null here and is passed on as null, so the caller's
        // assertion can report it. The caller owns the result.
        if (enemy)
            enemy->applyLevel(level);
        return enemy;
    }

    GameBodyFactory factory;
};

TEST_F(EnemyLevels, EveryKindIsItsOwnClassOnTheEnemySideAndFloats)
{
    struct Kind {
        const char* type;
        // A reference, because type_info cannot be copied. The objects typeid refers to live until
        // the program ends, so the table may hold on to them.
        const std::type_info& cls;
        float thinkInterval;
        bool alwaysActive;
        float gravity;
    };
    // The egg stands apart from the rest: it thinks at an interval of 50 instead of 100 and has
    // gravity 1, so it falls while the others float. Only the egg and the egg layer are always
    // active.
    const Kind kinds[] = {
        {"chaingungrunt", typeid(ChaingunGrunt), 100, false, 0}, {"plasmagrunt", typeid(PlasmaGrunt), 100, false, 0},
        {"rocketgrunt", typeid(RocketGrunt), 100, false, 0},     {"shotgungrunt", typeid(ShotgunGrunt), 100, false, 0},
        {"meleegrunt", typeid(MeleeGrunt), 100, false, 0},       {"sniper", typeid(Sniper), 100, false, 0},
        {"kamikazegrunt", typeid(KamikazeGrunt), 100, false, 0}, {"spawnergrunt", typeid(SpawnerGrunt), 100, false, 0},
        {"bacteria", typeid(Bacteria), 100, false, 0},           {"swarmer", typeid(Swarmer), 100, false, 0},
        {"egglayer", typeid(EggLayer), 100, true, 0},            {"egg", typeid(Egg), 50, true, 1},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.type);
        std::unique_ptr<Body> body(factory.create(k.type));
        ASSERT_NE(body, nullptr);
        // Compares the exact class, which a dynamic_cast would not. It also catches an
        // unregistered name, because the factory can answer with a plain Body instead of null, as
        // the enemybase check at the end shows.
        EXPECT_EQ(typeid(*body), k.cls);
        EXPECT_EQ(body->type, k.type);
        EnemyBase* enemy = dynamic_cast<EnemyBase*>(body.get());
        ASSERT_NE(enemy, nullptr);
        EXPECT_TRUE(enemy->sideFlags.has(kSideEnemy));
        EXPECT_TRUE(enemy->takedamage);
        EXPECT_TRUE(enemy->thinks);
        EXPECT_FLOAT_EQ(enemy->thinkInterval, k.thinkInterval);
        EXPECT_EQ(enemy->alwaysActive, k.alwaysActive);
        EXPECT_FLOAT_EQ(enemy->gravitymultiplier, k.gravity);
        EXPECT_NE(enemy->texture, kSmiley) << "an enemy must not wear the player's picture";
        // Each class has to supply its own newInstance. One inherited from a parent class would
        // build the parent, and the type comparison would fail.
        std::unique_ptr<Body> copy(body->newInstance());
        EXPECT_EQ(typeid(*copy), k.cls);
    }
    // The base itself is no level object.
    std::unique_ptr<Body> base(factory.create("enemybase"));
    EXPECT_EQ(typeid(*base), typeid(Body));
}

TEST_F(EnemyLevels, HealthAndPicturePerKindAndLevel)
{
    struct Row {
        const char* type;
        int level;
        int health;
        const char* image;
    };
    // Health follows no rising curve, so a missing level cannot be worked out from its neighbours:
    // the plasma grunt goes 50, 150, 200, 120, 130. Pictures vary too: plasma grunts change theirs
    // at each level, chaingun grunts keep one, and the rocket grunt has a separate one for level
    // 2.
    const Row rows[] = {
        {"chaingungrunt", 1, 2000, "chaingunenemy1.png"}, {"chaingungrunt", 2, 60, "chaingunenemy1.png"},
        {"chaingungrunt", 5, 120, "chaingunenemy1.png"},  {"plasmagrunt", 1, 50, "plasmaenemy1.png"},
        {"plasmagrunt", 2, 150, "plasmaenemy2.png"},      {"plasmagrunt", 3, 200, "plasmaenemy3.png"},
        {"plasmagrunt", 4, 120, "plasmaenemy4.png"},      {"plasmagrunt", 5, 130, "plasmaenemy5.png"},
        {"rocketgrunt", 1, 50, "rocketenemy1.png"},       {"rocketgrunt", 2, 800, "rocketenemy2.png"},
        {"rocketgrunt", 5, 120, "rocketenemy1.png"},      {"shotgungrunt", 1, 50, "shotgunenemy1.png"},
        {"shotgungrunt", 4, 100, "shotgunenemy1.png"},    {"meleegrunt", 3, 80, "meleeenemy1.png"},
        {"sniper", 1, 50, "sniperenemy1.png"},            {"sniper", 3, 80, "sniperenemy1.png"},
        {"kamikazegrunt", 1, 50, "kamikazeenemy1.png"},   {"kamikazegrunt", 2, 60, "kamikazeenemy1.png"},
        {"spawnergrunt", 1, 50, "spawnerenemy1.png"},     {"egglayer", 1, 250, "egglayerenemy1.png"},
        {"bacteria", 1, 140, "bacteria1.png"},            {"bacteria", 2, 145, "bacteria2.png"},
        {"bacteria", 3, 150, "bacteria3.png"},            {"bacteria", 4, 160, "bacteria4.png"},
        {"egg", 1, 200, "egg1.png"},                      {"egg", 2, 250, "egg2.png"},
        {"swarmer", 1, 10, "swarmer1.png"},               {"swarmer", 2, 20, "swarmer2.png"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.type) + " level " + std::to_string(r.level));
        std::unique_ptr<EnemyBase> enemy = make(r.type, r.level);
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->level, r.level);
        EXPECT_EQ(enemy->health, r.health);
        EXPECT_EQ(enemy->texture, std::string("data/images/") + r.image);
    }
    // A rocket grunt at level 3 keeps the picture it already had: the level-2 one after level 2.
    std::unique_ptr<EnemyBase> rocket = make("rocketgrunt", 2);
    // Applied to the same object on purpose. Health moves from 800 to 80 while the picture stays,
    // whereas a new rocket grunt taken straight to level 5 wears rocketenemy1.png.
    rocket->applyLevel(3);
    EXPECT_EQ(rocket->texture, "data/images/rocketenemy2.png");
    EXPECT_EQ(rocket->health, 80);
}

TEST_F(EnemyLevels, UnknownLevelsChangeNothingButTheStoredLevel)
{
    for (const char* type : {"chaingungrunt", "plasmagrunt", "sniper", "kamikazegrunt", "bacteria", "egg", "swarmer"}) {
        SCOPED_TRACE(type);
        // Zero, a negative number and one past the top of the table cover both ends of the range.
        for (int level : {0, -3, 9}) {
            // Built without make, because the health has to be in place before applyLevel runs. No
            // row of the health table uses 77, so a level that wrote its own health would show.
            std::unique_ptr<EnemyBase> enemy(dynamic_cast<EnemyBase*>(factory.create(type)));
            enemy->health = 77;
            enemy->applyLevel(level);
            EXPECT_EQ(enemy->level, level);
            EXPECT_EQ(enemy->health, 77) << "level " << level;
        }
    }
}

TEST_F(EnemyLevels, WeaponSettingsPerKindAndLevel)
{
    // The fields are copied into a tuple before the enemy is destroyed at the end of the lambda,
    // since w refers into that enemy. A wrong class makes the reference cast throw, which fails
    // the test. Tuples compare with ==, so the floats must match exactly.
    auto chaingun = [&](int level) {
        std::unique_ptr<EnemyBase> e = make("chaingungrunt", level);
        FireableWeapon& w = dynamic_cast<ChaingunGrunt&>(*e).gun();
        return std::make_tuple(w.delay, w.damage, w.knockback);
    };
    EXPECT_EQ(chaingun(1), std::make_tuple(333.0f, 6, 10.0f));
    EXPECT_EQ(chaingun(4), std::make_tuple(125.0f, 12, 20.0f));

    // Rockets are described by their explosion fields, so the plain damage field is left out here.
    auto rocket = [&](int level) {
        std::unique_ptr<EnemyBase> e = make("rocketgrunt", level);
        RocketWeapon& w = dynamic_cast<RocketGrunt&>(*e).gun();
        return std::make_tuple(w.delay, w.speed, w.explosionDamage, w.explosionRadius, w.explosionForce);
    };
    EXPECT_EQ(rocket(1), std::make_tuple(900.0f, 400.0f, 25, 64.0f, 1.0f));
    EXPECT_EQ(rocket(5), std::make_tuple(900.0f, 400.0f, 110, 128.0f, 1.0f));

    auto shotgun = [&](int level) {
        std::unique_ptr<EnemyBase> e = make("shotgungrunt", level);
        ShotgunWeapon& w = dynamic_cast<ShotgunGrunt&>(*e).gun();
        return std::make_tuple(w.delay, w.knockback, w.numshots, w.damage);
    };
    EXPECT_EQ(shotgun(1), std::make_tuple(800.0f, 8.0f, 4, 5));
    // Twice the shots of level 1, 8 instead of 4, at the same damage of 5. Level 5 raises both to
    // 10, while delay and knockback stay as they are.
    EXPECT_EQ(shotgun(3), std::make_tuple(800.0f, 8.0f, 8, 5));
    EXPECT_EQ(shotgun(5), std::make_tuple(800.0f, 8.0f, 10, 10));

    std::unique_ptr<EnemyBase> melee = make("meleegrunt", 2);
    MeleeWeapon& blade = dynamic_cast<MeleeGrunt&>(*melee).gun();
    EXPECT_EQ(std::make_tuple(blade.delay, blade.damage, blade.radius, blade.damageType),
              std::make_tuple(1000.0f, 5, 32.0f, 1024));

    auto plasma = [&](int level) {
        std::unique_ptr<EnemyBase> e = make("plasmagrunt", level);
        FireableWeapon& w = dynamic_cast<PlasmaGrunt&>(*e).gun();
        return std::make_tuple(w.delay, w.damage);
    };
    EXPECT_EQ(plasma(1), std::make_tuple(500.0f, 4));
    EXPECT_EQ(plasma(3), std::make_tuple(250.0f, 15));
    EXPECT_EQ(plasma(4), std::make_tuple(500.0f, 35));
    // Joins the short delay of level 3 (250) with the high damage of level 4 (35).
    EXPECT_EQ(plasma(5), std::make_tuple(250.0f, 35)) << "level 5 gets the strongest settings";

    // The sniper's railgun is the same at every level.
    for (int level = 1; level <= 5; ++level) {
        std::unique_ptr<EnemyBase> e = make("sniper", level);
        // The sniper holds its railgun as a direct member, unlike the gun grunts, which reach
        // theirs through gun() or a weapon pointer.
        RailgunWeapon& w = dynamic_cast<Sniper&>(*e).weapon;
        EXPECT_EQ(std::make_tuple(w.delay, w.damage, w.knockback, w.enemyWeapon),
                  std::make_tuple(2000.0f, 100, 60.0f, true));
    }
}

// Whatever level a level file names, no enemy weapon fires harmless bolts or without pause.
TEST_F(EnemyLevels, NoEnemyWeaponHasNoDamageOrNoDelay)
{
    for (const char* type : {"chaingungrunt", "plasmagrunt", "rocketgrunt", "shotgungrunt", "meleegrunt"}) {
        // The range runs past both ends of the known levels. Where a level sets nothing, the
        // values the weapon got at construction have to pass these checks by themselves.
        for (int level = -1; level <= 7; ++level) {
            SCOPED_TRACE(std::string(type) + " level " + std::to_string(level));
            std::unique_ptr<EnemyBase> e = make(type, level);
            // The common base of the five kinds listed, which gives access to the weapon without
            // knowing its type. The sniper is not among them and has its own test above.
            GunGrunt& grunt = dynamic_cast<GunGrunt&>(*e);
            EXPECT_TRUE(grunt.weapon->enemyWeapon);
            EXPECT_GT(grunt.weapon->delay, 0.0f);
            // A rocket does its harm through explosionDamage, so its plain damage may be zero
            // without failing here.
            if (RocketWeapon* rockets = dynamic_cast<RocketWeapon*>(grunt.weapon.get()))
                EXPECT_GT(rockets->explosionDamage, 0);
            else
                EXPECT_GT(grunt.weapon->damage, 0);
        }
    }
}

TEST_F(EnemyLevels, TheLevelParameterAndTheStartState)
{
    // A level that sets health overrides the "health" parameter when the level is linked.
    std::unique_ptr<EnemyBase> grunt(dynamic_cast<EnemyBase*>(factory.create("plasmagrunt")));
    grunt->setParams({{"level", "2"}, {"health", "500"}});
    EXPECT_EQ(grunt->texture, "data/images/plasmaenemy2.png") << "the picture comes with the parameter";
    EXPECT_EQ(grunt->health, 500);
    // The level's health is written at this step, not in setParams. The value therefore goes from
    // 500 to 150, the level 2 figure in the health table.
    grunt->applyStartState();
    EXPECT_EQ(grunt->health, 150);

    // A level that is no number is 0: nothing is set, so the "health" parameter survives.
    std::unique_ptr<EnemyBase> odd(dynamic_cast<EnemyBase*>(factory.create("plasmagrunt")));
    odd->setParams({{"LEVEL", "strong"}, {"health", "70"}});
    odd->applyStartState();
    EXPECT_EQ(odd->level, 0);
    EXPECT_EQ(odd->health, 70);

    // A save game's level brings its pictures back but keeps the saved health.
    std::unique_ptr<EnemyBase> saved(dynamic_cast<EnemyBase*>(factory.create("plasmagrunt")));
    // The fields are set directly, as if loaded, without applyLevel. Running applyLevel on a
    // restored enemy would heal it from 7 to the 200 of level 3, so syncState may only refresh
    // what is derived from the level.
    saved->level = 3;
    saved->health = 7;
    saved->syncState();
    EXPECT_EQ(saved->health, 7);
    EXPECT_EQ(saved->texture, "data/images/plasmaenemy3.png");

    // A huge level is held, not wrapped.
    std::unique_ptr<EnemyBase> huge(dynamic_cast<EnemyBase*>(factory.create("bacteria")));
    // Far above 2147483647, the largest 32-bit int, so the parser has to limit the number before
    // storing it.
    huge->setParams({{"level", "99999999999999"}});
    EXPECT_EQ(huge->level, EnemyBase::kMaxStoredLevel);
}

TEST_F(EnemyLevels, CashDropSettingsPerKind)
{
    struct Drop {
        const char* type;
        bool drops;
        int min, max, chance;
    };
    // The numbers in the egg and swarmer rows are fillers. They are compared only where drops is
    // true.
    const Drop drops[] = {{"chaingungrunt", true, 1, 1, 5}, {"sniper", true, 1, 1, 5}, {"kamikazegrunt", true, 1, 1, 5},
                          {"spawnergrunt", true, 1, 2, 50}, {"egglayer", true, 1, 2, 50}, {"egg", false, 1, 1, 5},
                          {"swarmer", false, 1, 1, 5}};
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.type);
        std::unique_ptr<EnemyBase> e = make(d.type, 1);
        EXPECT_EQ(e->dropsCash, d.drops);
        if (d.drops) {
            EXPECT_EQ(std::make_tuple(e->dropMin, e->dropMax, e->dropChance), std::make_tuple(d.min, d.max, d.chance));
        }
    }
}

TEST_F(EnemyLevels, SetTargetAnnouncesOnlyANewTarget)
{
    // A local subclass that counts the calls, so the test can tell a repeated target from a new
    // one. It is built directly, since the factory offers no EnemyBase under a name.
    struct Counting : EnemyBase {
        void onTargetAcquired() override { ++calls; }
        int calls = 0;
    } enemy;
    GameBody a, b;
    enemy.setTarget(&a);
    // A marker value. If setting the same target again restarted the time, 1234 would be
    // overwritten.
    enemy.targetSince = 1234;
    enemy.setTarget(&a);
    EXPECT_EQ(enemy.calls, 1);
    EXPECT_FLOAT_EQ(enemy.targetSince, 1234) << "the first acquisition time stays";
    enemy.setTarget(&b);
    // Moving straight from one target to another counts as new, without a clearTarget in between.
    EXPECT_EQ(enemy.calls, 2);
    enemy.clearTarget();
    EXPECT_EQ(enemy.target, nullptr);
}

TEST(SniperAim, TheSidewaysMissStaysWithinItsErrorAndTheAimIsAUnitVector)
{
    // Offsets from the shooter to the target: along an axis, slanted, and straight down the y
    // axis, with lengths of 150, about 117 and 191. A sideways error applied to a fixed axis would
    // pass for some of them and fail for others.
    const Vector offsets[] = {Vector(150, 0, 0), Vector(-100, 60, 0), Vector(0, -191, 0)};
    for (const Vector& offset : offsets) {
        for (float error : {-60.0f, -13.0f, 0.0f, 42.0f, 60.0f}) {
            const Vector aim = Sniper::aimWithError(offset, error);
            Vector along = offset;
            // normalise shortens the vector in place and returns its old length, so it works on a
            // copy and offset stays whole for the comparison below.
            const float distance = along.normalise();
            EXPECT_NEAR(squareRoot(aim.x * aim.x + aim.y * aim.y), 1.0f, 1e-4f);
            // Where the shot passes at the target's distance, measured across the line to it.
            const float t = distance / aim.dot(along);
            // Dividing the distance by the cosine between aim and line gives the length along the
            // aim at which the shot draws level with the target. For offset (150, 0) and error 60
            // the aim is (150, 60) / 161.55, the cosine 0.9285 and t 161.55, so the shot passes at
            // (150, 60).
            const Vector passes = aim * t;
            // The line's direction turned a quarter to the left, so the miss keeps its sign and an
            // error to the wrong side fails. In the example above it is (0, 60) dot (0, 1), which
            // is 60.
            const float miss = (passes - offset).dot(Vector(-along.y, along.x, 0));
            EXPECT_NEAR(miss, error, 0.05f) << offset.toString();
        }
    }
    // A target exactly at the shooter gives no direction, and normalising a zero vector could
    // divide by zero. Only the absence of NaN is required here, not a unit length.
    const Vector none = Sniper::aimWithError(Vector(0, 0, 0), 30);
    EXPECT_FALSE(std::isnan(none.x) || std::isnan(none.y));
}

} // namespace
