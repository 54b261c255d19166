/*
 * Checks rockets, grenades, plasma bolts and the grappling hook, together with the weapons that
 * launch them, in a game that runs without a window. A test places targets and walls, launches a
 * projectile through its weapon or spawns one by hand, and then either calls the touch and think
 * handlers directly or runs timed frames so that the game finds the contact. Time moves when a
 * test advances it, so delays and fuses can be checked to the millisecond. The tests share the
 * global weapon definitions, the particle manager and the gameplay singleton's player, which is
 * why the fixture saves and restores the definitions. The last test leaves that fixture aside and
 * draws real particles into a window.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/app/GameResourceBundle.h"
#include "core/app/LevelFile.h"
#include "core/console/GameVar.h"
#include "core/util/BasicTimer.h"
#include "core/world/TouchInfo.h"
#include "gameplay/GameBody.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/GrappleProjectile.h"
#include "gameplay/weapons/GrappleWeapon.h"
#include "gameplay/weapons/GrenadeProjectile.h"
#include "gameplay/weapons/GrenadeWeapon.h"
#include "gameplay/weapons/PlasmaPistolProjectile.h"
#include "gameplay/weapons/PlasmaPistolWeapon.h"
#include "gameplay/weapons/RocketProjectile.h"
#include "gameplay/weapons/RocketWeapon.h"
#include "gameplay/weapons/WeaponDefinitions.h"
#include "objects/CashPickup.h"
#include "objects/GameBodyFactory.h"
#include "objects/Gib.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/render/Renderer.h"
#include "support/DamageRecordingBody.h"
#include "support/NullSound.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"
#include "support/WindowlessGame.h"

namespace {

using Target = DamageRecordingBody;

// A windowless Game with a real QuadTree, no gravity, the test's clock (also the game clock),
// a recording sound, the shipped particle definitions and a Player in the bundle.
class ProjectilesTest : public WindowlessGameTest {
protected:
    ProjectilesTest() { ticks = 1000.0f; }

    void SetUp() override
    {
        WindowlessGameTest::SetUp();
        // A failed ASSERT in the base set-up returns from that function alone, so this one has to
        // stop by itself before it touches objects that were not made.
        if (HasFatalFailure())
            return;
        sound->anyChannelAnswer = 1;
        player = new Player();
        ownedPlayer = player;
        player->makeRectangleWhite(16, 16);
        player->setPosition(Vector(0, 0, 0));
        // The position is set first; the world vertices and then the bounds are brought up to date
        // after it.
        Body::updateWorldVertices(player);
        player->calculateBounds();
        player->radius = 12.0f;
        GameplaySingleton::instance()->resources->player = player;
        // Taken before a test body runs, so the copy holds the numbers from before that test's own
        // changes.
        savedDefinitions = weaponDefinitions;
    }

    void TearDown() override
    {
        // Several tests write into the global weaponDefinitions, for example a grenade mass of 0.
        // Without this the next test would start from their numbers.
        weaponDefinitions = savedDefinitions;
        WindowlessGameTest::TearDown();
    }

    // Advances the test clock and the game clock together.
    void advance(float ms)
    {
        // The clock value has to move before the tick, because the tick is what carries it over to
        // the game clock.
        ticks += ms;
        GameplaySingleton::instance()->clock.tick();
    }

    // One real world frame of that length; bodies that are due think, as the rules let them.
    void frame(float ms)
    {
        advance(ms);
        game.updateTicks();
        game.updateWorld();
        const float g = gameTime();
        // The due bodies are gathered before one of them thinks: a think can explode a projectile
        // or change the body list, which would upset a loop running over that list. The comparison
        // is strict, so a body due exactly at g waits for the next frame, and a body marked for
        // clean-up is passed over.
        std::vector<Body*> due;
        for (Body* b : game.bodies)
            if (b->thinks && !b->cancleanup && b->nextthink < g)
                due.push_back(b);
        for (Body* b : due) {
            // Frames are given in milliseconds but think() takes seconds, so a frame of 25 passes
            // 0.025. The next think counts from this frame's time, not from the time it was due,
            // so lateness adds up instead of being caught up.
            b->think(ms / 1000.0f);
            b->nextthink = g + b->thinkInterval;
        }
    }

    float now() const { return gameTime(); }

    // Registers the body in both the body list and the quad tree, since collision looks things up
    // in the tree. The position has to be one that the tree accepts; the check here reports a bad
    // one at once instead of as a contact that mysteriously does not happen.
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

    // Makes a target that records its hits. Its health is far above a rocket's 110 damage, so it
    // stays around to be counted after a hit. It starts on the enemy side; a test that wants
    // another side must clear the flags first.
    Target* enemy(const Vector& at, float size = 20.0f)
    {
        Target* t = place(new Target(), at, size, size);
        t->takedamage = true;
        t->health = 100000;
        t->sideFlags.set(kSideEnemy);
        return t;
    }

    // Mass 0 makes this a fixed piece of the level, which a grenade bounces off, while a crate
    // with mass 10 sets it off. The default shape is an upright wall; a floor passes 400 by 20
    // instead.
    Body* wall(const Vector& at, float w = 20.0f, float h = 400.0f)
    {
        Body* b = place(new Body(), at, w, h);
        b->setLevelMass(0);
        return b;
    }

    // Spawns a projectile without a weapon, so it keeps its constructor values and has no owner,
    // launcher or flight velocity until the test sets them. Use the weapon's fire() where launch
    // offsets or weapon overrides matter.
    template <class P>
    P* projectileAt(const Vector& at)
    {
        P* p = new P();
        p->makeRectangleWhite(8, 8);
        p->calculateBounds();
        p->setPosition(at);
        game.spawnBody(p);
        return p;
    }

    // Calls the handler of one side only: other->onTouch() is not run, and the remaining fields of
    // the contact keep their defaults. This tests the reaction to a contact apart from the
    // collision search that would find it.
    void touch(Body* self, Body* other)
    {
        TouchInfo info;
        info.self = self;
        info.other = other;
        self->onTouch(&info);
    }

    // Returns matches in list order, which tests use to tell an earlier launch from a later one.
    // Subclasses of T match too, and so do spent bodies that are marked for clean-up but still in
    // the list.
    template <class T>
    std::vector<T*> bodiesOf()
    {
        std::vector<T*> out;
        for (Body* b : game.bodies)
            if (T* t = dynamic_cast<T*>(b))
                out.push_back(t);
        return out;
    }

    // Compares addresses and does not look into the body, so it can be asked about a pointer whose
    // body may already have been deleted by a frame.
    bool inWorld(const Body* body) const
    {
        for (const Body* b : game.bodies)
            if (b == body)
                return true;
        return false;
    }

    // Systems without parameters are skipped, as they have no id to compare.
    std::vector<ParticleSystem*> systemsOf(const std::string& id)
    {
        std::vector<ParticleSystem*> out;
        for (ParticleSystem* s : particleManager.systems)
            if (s->params && s->params->id == id)
                out.push_back(s);
        return out;
    }

    // Also reachable through the gameplay singleton's resources, which is where the hook and its
    // weapon look for it. The test without a player clears that pointer, not this one.
    Player* player = nullptr;
    WeaponDefinitions savedDefinitions;
};

// --- The kinds as made -------------------------------------------------------------------

struct KindCase {
    // Doubles as the name given to the factory and the type the made body must report. The table
    // below fills the fields by position, so reordering them silently shifts the expected values.
    const char* type;
    int bodyKind;
    float mass;
    float speed;
    float damage;
    float radius;
    float force;
    int damageType;
    const char* texture;
};

// The test framework finds this through the argument's namespace and uses it in failure messages;
// without it a case would be printed as raw bytes.
void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.type;
}

class ProjectileKindTest : public ProjectilesTest, public ::testing::WithParamInterface<KindCase> {};

// The factory's prototypes make the kinds a save game restores, so they carry the
// constructor values.
TEST_P(ProjectileKindTest, FactoryMakesTheKindWithItsValues)
{
    const KindCase& c = GetParam();
    GameBodyFactory factory;
    {
        // The capture ends with this block, so messages from the checks below still reach the
        // console.
        StdoutCapture quiet;
        factory.registerPrototypes();
    }
    // The body is not spawned into the game, so the test has to delete it itself.
    std::unique_ptr<Body> body(factory.create(c.type));
    Projectile* p = dynamic_cast<Projectile*>(body.get());
    // An assertion that ends the test, because the lines below read through this pointer and a
    // failed cast gives null.
    ASSERT_NE(p, nullptr) << c.type;
    EXPECT_EQ(p->type, c.type);
    EXPECT_EQ(p->bodyKind, c.bodyKind);
    EXPECT_FLOAT_EQ(p->mass, c.mass);
    // The stored inverse has to agree with the mass: a grenade of mass 5 needs 0.2, a rocket of
    // mass 10 needs 0.1.
    EXPECT_FLOAT_EQ(p->invMass, 1.0f / c.mass);
    EXPECT_FLOAT_EQ(p->speed, c.speed);
    EXPECT_FLOAT_EQ(p->explosionDamage, c.damage);
    EXPECT_FLOAT_EQ(p->explosionRadius, c.radius);
    EXPECT_FLOAT_EQ(p->explosionForce, c.force);
    EXPECT_EQ(p->damageType, c.damageType);
    EXPECT_EQ(p->texture, c.texture);
    EXPECT_TRUE(p->thinks);
    EXPECT_FALSE(p->showdamage);
    EXPECT_FALSE(p->exploded);
    EXPECT_EQ(p->owner, nullptr);
    // Milliseconds between thinks. This is also how coarse a grenade's fuse is, as the fuse test
    // below allows for.
    EXPECT_FLOAT_EQ(p->thinkInterval, 200.0f);
    // Levels cannot change a projectile.
    p->setParams({{"health", "5"}});
    EXPECT_FLOAT_EQ(p->explosionDamage, c.damage);
}

// After the type and body kind come mass, speed, damage, radius, force, damage type and texture,
// so the grenade weighs 5, flies at 170 and deals 120 within 32. The type is reused as the test
// name, so it must be unique and hold nothing but characters allowed there.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ProjectileKindTest,
    ::testing::Values(
        KindCase{"grenadeprojectile", 9, 5, 170, 120, 32, 1, 16, "data/images/grenade2.png"},
        KindCase{"rocketprojectile", 8, 10, 400, 110, 32, 1, 32, "data/images/rocketstar.png"},
        KindCase{"plasmapistolprojectile", 8, 10, 300, 4, 8, 0, 2, ""}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.type); });

TEST_F(ProjectilesTest, HookIsMadeToStickAndIsNoFactoryKind)
{
    GrappleProjectile hook;
    EXPECT_EQ(hook.type, "grappleprojectile");
    EXPECT_EQ(hook.bodyKind, 10);
    EXPECT_FLOAT_EQ(hook.mass, 5.0f);
    EXPECT_FLOAT_EQ(hook.speed, 300.0f);
    EXPECT_FLOAT_EQ(hook.pullSpeed, 400.0f);
    EXPECT_FALSE(hook.stuck);
    EXPECT_EQ(hook.texture, "data/images/grapplestar.png");
    // With no factory entry the hook cannot be rebuilt by type name, which fits its being left out
    // of saved games.
    EXPECT_EQ(GameBodyFactory::findType("grappleprojectile"), nullptr);
}

// Covers the collision filter, which is separate from the touch handler. The grenade's filter also
// turns away gibs and thrown cash; the debris test further down checks that.
TEST_F(ProjectilesTest, HookAndGrenadePassThroughThePlayerOnly)
{
    GrappleProjectile hook;
    GrenadeProjectile grenade;
    Body wallBody;
    Target crate;
    EXPECT_FALSE(hook.canCollideWith(player));
    EXPECT_FALSE(grenade.canCollideWith(player));
    EXPECT_TRUE(hook.canCollideWith(&wallBody));
    EXPECT_TRUE(grenade.canCollideWith(&crate));
}

// --- What sets a rocket or a plasma bolt off ------------------------------------------------

struct StrikeCase {
    const char* name;
    bool solid;
    bool visible;
    const char* type;
    bool isOwner;
    bool explodes;
    // Both sides default to the enemy's, so the rows that leave them out are an enemy shot meeting
    // a body of its own side. The VisibleSolid row still explodes, so sharing the enemy side gives
    // no protection.
    unsigned shooterSide = kSideEnemy;
    unsigned otherSide = kSideEnemy;
};

void PrintTo(const StrikeCase& c, std::ostream* os)
{
    *os << c.name;
}

class RocketStrikeTest : public ProjectilesTest, public ::testing::WithParamInterface<StrikeCase> {};

// Runs the same row for both kinds with a fresh projectile for each, so a spent rocket cannot
// influence the bolt's result.
TEST_P(RocketStrikeTest, RocketAndBoltExplodeOnlyOnWhatStopsThem)
{
    const StrikeCase& c = GetParam();
    Target* shooter = enemy(Vector(-200, 0, 0));
    Target* other = enemy(Vector(0, 0, 0));
    other->solid = c.solid;
    other->visible = c.visible;
    other->type = c.type;
    // Cleared before setting, because enemy() has already set the enemy flag and a second set()
    // would leave the body on both sides.
    shooter->sideFlags = BitFlags();
    shooter->sideFlags.set(c.shooterSide);
    other->sideFlags = BitFlags();
    other->sideFlags.set(c.otherSide);
    Body* struck = c.isOwner ? shooter : other;

    RocketProjectile* rocket = projectileAt<RocketProjectile>(Vector(0, 0, 0));
    rocket->vel.setXYZ(400, 0, 0);
    rocket->setOwner(shooter);
    touch(rocket, struck);
    EXPECT_EQ(rocket->exploded, c.explodes);
    EXPECT_EQ(rocket->cancleanup, c.explodes);

    PlasmaPistolProjectile* bolt = projectileAt<PlasmaPistolProjectile>(Vector(0, 0, 0));
    // A bolt is driven by constantvelocity, where the rocket above uses vel.
    bolt->constantvelocity.setXYZ(300, 0, 0);
    bolt->setOwner(shooter);
    touch(bolt, struck);
    EXPECT_EQ(bolt->exploded, c.explodes);
}

// Solidity comes first: NotSolidClip passes although its type is clip. Among solid bodies an
// invisible one stops the shot only as a clip, and the shooter is passed whatever its other
// values. The last three rows vary the sides while the struck body stays visible and solid.
INSTANTIATE_TEST_SUITE_P(
    Contacts, RocketStrikeTest,
    ::testing::Values(StrikeCase{"VisibleSolid", true, true, "monster", false, true},
                      StrikeCase{"InvisibleClip", true, false, "clip", false, true},
                      StrikeCase{"InvisibleSolidOfOtherType", true, false, "monster", false, false},
                      StrikeCase{"NotSolid", false, true, "monster", false, false},
                      StrikeCase{"NotSolidClip", false, false, "clip", false, false},
                      StrikeCase{"Owner", true, true, "monster", true, false},
                      // The player's side passes its own (his drones, the friendly fighter);
                      // the enemy's side bursts on them as on its own.
                      StrikeCase{"OwnSideOfThePlayer", true, true, "swarmmember", false, false, kSidePlayer,
                                 kSidePlayer},
                      StrikeCase{"PlayersSideHitByTheEnemy", true, true, "swarmmember", false, true, kSideEnemy,
                                 kSidePlayer},
                      StrikeCase{"EnemyHitByThePlayersSide", true, true, "monster", false, true, kSidePlayer,
                                 kSideEnemy}),
    [](const ::testing::TestParamInfo<StrikeCase>& info) { return std::string(info.param.name); });

// --- Explosions ------------------------------------------------------------------------

TEST_F(ProjectilesTest, ExplosionHurtsInReachScaledByOwnerNowAndDies)
{
    Target* shooter = enemy(Vector(-300, 0, 0));
    shooter->sideFlags = BitFlags();
    shooter->sideFlags.set(kSidePlayer);
    // With size 20 this target spans x 10 to 30, inside the rocket's blast radius of 32 around 0.
    // The far one begins at 190 and the shooter's edge is at -290, so both are out of reach.
    Target* near = enemy(Vector(20, 0, 0));
    Target* far = enemy(Vector(200, 0, 0));
    RocketProjectile* rocket = projectileAt<RocketProjectile>(Vector(0, 0, 0));
    rocket->vel.setXYZ(400, 0, 0);
    rocket->setOwner(shooter);
    // setOwner() enters the rocket among its owner's children. The blast has to take it out again,
    // or the owner would keep a pointer to a deleted rocket.
    ASSERT_EQ(shooter->children.size(), 1u);
    // Quad damage picked up while the rocket flies counts.
    shooter->hasquad = true;
    shooter->damagefactor = 4.0f;
    // Worked out after the quad is switched on, from the rocket's base damage of 110. A rocket
    // that fixed its damage at launch would deliver the smaller amount and fail here.
    const int expected = shooter->scaleOutgoingDamage(110);

    rocket->explode(Vector(0, 0, 0), near);
    // The target is both the struck body and inside the blast, yet it must be hurt once, not once
    // for each reason.
    ASSERT_EQ(near->hits.size(), 1u);
    EXPECT_EQ(near->hits[0].amount, expected);
    EXPECT_EQ(near->hits[0].type, DamageType::rocket);
    EXPECT_TRUE(far->hits.empty());
    EXPECT_TRUE(shooter->hits.empty());
    EXPECT_TRUE(rocket->exploded);
    // The explosion makes the rocket non-solid and marks it, but leaves it in the body list. The
    // frame at the end of this test is what removes it.
    EXPECT_FALSE(rocket->solid);
    EXPECT_TRUE(rocket->cancleanup);
    EXPECT_TRUE(shooter->children.empty());
    EXPECT_EQ(sound->count(0), 1);
    EXPECT_NE(game.overlay, nullptr);
    EXPECT_EQ(systemsOf("explosionshock").size(), 1u);
    EXPECT_EQ(systemsOf("explosionfire").size(), 1u);
    EXPECT_EQ(systemsOf("explosionspark").size(), 1u);
    EXPECT_EQ(systemsOf("tracer").size(), 8u);

    // A second contact in the same step finds it spent.
    touch(rocket, far);
    EXPECT_EQ(sound->count(0), 1);
    EXPECT_TRUE(far->hits.empty());

    frame(40);
    EXPECT_FALSE(inWorld(rocket));
}

TEST_F(ProjectilesTest, EnemyRocketDoesNotFlashThePlayersDo)
{
    for (bool enemyWeapon : {false, true}) {
        // Clears the flash left by the first pass, the player's rocket; otherwise the enemy's pass
        // would find that overlay and fail.
        game.deleteOverlay();
        RocketWeapon weapon;
        weapon.enemyWeapon = enemyWeapon;
        Target* shooter = enemy(Vector(0, 0, 0));
        shooter->radius = 14.0f;
        ASSERT_TRUE(weapon.fire(shooter, shooter->pos, Vector(1, 0, 0), now()));
        // The rocket exploded in the first pass may still be listed, so the newest one is taken
        // from the end.
        RocketProjectile* rocket = bodiesOf<RocketProjectile>().back();
        EXPECT_EQ(rocket->noFlash, enemyWeapon);
        // Enemies get two flames of their own colour, the player three.
        EXPECT_EQ(rocket->particleSystems.size(), enemyWeapon ? 3u : 4u);
        // No struck body is given, so the blast has to cope with null here.
        rocket->explode(rocket->pos, nullptr);
        EXPECT_EQ(game.overlay != nullptr, !enemyWeapon) << "enemyWeapon " << enemyWeapon;
    }
}

TEST_F(ProjectilesTest, RocketFlyingAtAnEnemyExplodesOnIt)
{
    Target* shooter = enemy(Vector(0, 0, 0));
    // The launch points expected in these tests are those for a shooter of radius 14.
    shooter->radius = 14.0f;
    Target* victim = enemy(Vector(150, 0, 0));
    RocketWeapon weapon;
    ASSERT_TRUE(weapon.fire(shooter, shooter->pos, Vector(1, 0, 0), now()));
    // A second shot at the same moment falls within the weapon's delay. It must be refused
    // silently, which the single launch sound on the next line confirms.
    EXPECT_FALSE(weapon.fire(shooter, shooter->pos, Vector(1, 0, 0), now()));
    ASSERT_EQ(sound->count(1), 1);
    RocketProjectile* rocket = bodiesOf<RocketProjectile>().at(0);
    EXPECT_FLOAT_EQ(rocket->pos.x, 10.0f);
    EXPECT_FLOAT_EQ(rocket->vel.x, 400.0f);
    // The weapon's force replaces the 1 that a rocket has when constructed.
    EXPECT_FLOAT_EQ(rocket->explosionForce, 3.0f);
    // A launched rocket is not solid and still has to receive its touches, or the loop below would
    // end without a hit.
    EXPECT_FALSE(rocket->solid);
    EXPECT_EQ(rocket->owner, shooter);
    // Forty frames of 25 ms make one second, enough for a rocket at speed 400 to cover the 150
    // units. The limit keeps a rocket that misses from hanging the test.
    for (int i = 0; i < 40 && victim->hits.empty(); ++i)
        frame(25);
    ASSERT_EQ(victim->hits.size(), 1u);
    EXPECT_EQ(victim->hits[0].amount, 110);
    // The loop stops right after the frame that recorded the hit, so that same frame must also
    // have cleared the spent rocket away.
    EXPECT_TRUE(bodiesOf<RocketProjectile>().empty());
}

// Gibs and thrown cash fly about where enemies die; shots pass them, and so must what is
// launched: a rocket burst on the gibs of the grunt just killed instead of reaching the next
// one, a grenade went off or bounced on them, and the hook stuck in mid-air on a flying gib.
TEST_F(ProjectilesTest, ProjectilesPassGibsAndThrownCash)
{
    Target* shooter = enemy(Vector(0, 0, 0));
    shooter->radius = 14.0f;
    Target* victim = enemy(Vector(200, 0, 0));
    Gib* gib = place(new Gib(), Vector(70, 0, 0), 9, 9);
    // The gib's end is set a full lifetime ahead, so that it is still in the way when the rocket
    // comes by.
    gib->deathtime = now() + Gib::lifeMilliseconds;
    CashPickup* cash = place(new CashPickup(), Vector(130, 0, 0), 16, 16);
    // Mass and inverse mass are set together to make the cash movable. A movable body is what
    // would normally set a grenade off, so passing it here is a real exception.
    cash->mass = 10.0f;
    cash->invMass = 0.1f;
    std::vector<Body*> debris = {gib, cash};

    RocketWeapon weapon;
    ASSERT_TRUE(weapon.fire(shooter, shooter->pos, Vector(1, 0, 0), now()));
    // From the shooter at 0 the rocket has to cross the gib at 70 and the cash at 130 before it
    // meets the victim at 200.
    for (int i = 0; i < 60 && victim->hits.empty(); ++i) {
        frame(25);
        // Held in place: the blast may push them, but the rocket must fly through them first.
        for (Body* piece : debris)
            piece->vel.setXYZ(0, 0, 0);
    }
    ASSERT_EQ(victim->hits.size(), 1u) << "the rocket reached the grunt behind the debris";
    EXPECT_EQ(victim->hits[0].amount, 110);

    // The flight covered the rocket alone. Here each piece is touched directly by all four kinds,
    // each spawned right on top of it.
    for (Body* piece : debris) {
        SCOPED_TRACE(piece->type);
        RocketProjectile* rocket = projectileAt<RocketProjectile>(piece->pos);
        rocket->vel.setXYZ(400, 0, 0);
        rocket->setOwner(shooter);
        touch(rocket, piece);
        EXPECT_FALSE(rocket->exploded);

        PlasmaPistolProjectile* bolt = projectileAt<PlasmaPistolProjectile>(piece->pos);
        bolt->constantvelocity.setXYZ(300, 0, 0);
        bolt->setOwner(shooter);
        touch(bolt, piece);
        EXPECT_FALSE(bolt->exploded);

        GrenadeProjectile* grenade = projectileAt<GrenadeProjectile>(piece->pos);
        grenade->vel.setXYZ(100, 0, 0);
        grenade->setOwner(shooter);
        touch(grenade, piece);
        EXPECT_FALSE(grenade->exploded);
        EXPECT_FALSE(grenade->canCollideWith(piece)) << "a grenade does not bounce off it either";

        GrappleProjectile* hook = projectileAt<GrappleProjectile>(piece->pos);
        hook->vel.setXYZ(300, 0, 0);
        // The hook belongs to the player, unlike the other three, whose owner is the shooter.
        hook->setOwner(player);
        touch(hook, piece);
        EXPECT_FALSE(hook->stuck);
    }

    // The level itself still stops them.
    Body* rock = wall(Vector(300, 0, 0));
    // This rocket has no owner, so the contact and the blast must also work with a null one.
    RocketProjectile* rocket = projectileAt<RocketProjectile>(Vector(290, 0, 0));
    rocket->vel.setXYZ(400, 0, 0);
    touch(rocket, rock);
    EXPECT_TRUE(rocket->exploded);
}

// --- Grenades -------------------------------------------------------------------------

TEST_F(ProjectilesTest, GrenadeBouncesOffWallsAndDoorsAndExplodesOnWhatMoves)
{
    advance(10);
    GrenadeProjectile* grenade = projectileAt<GrenadeProjectile>(Vector(0, 0, 0));
    // Straight across the floor's surface, so a touch counts as an impact. Later the speed becomes
    // 100 along the floor and 5 across it, which counts as rolling.
    grenade->vel.setXYZ(0, 100, 0);
    Body* floor = wall(Vector(0, -30, 0), 400, 20);
    Target* door = enemy(Vector(50, 0, 0));
    door->type = "door";
    door->setLevelMass(0);
    Target* alphadoor = enemy(Vector(-50, 0, 0));
    // No mass is set here, unlike for the door: the alphadoor has to be recognised by its type.
    alphadoor->type = "alphadoor";

    touch(grenade, floor);
    // Either of two sounds may be chosen for a bounce, so the test counts them together.
    EXPECT_EQ(sound->count(12) + sound->count(13), 1);
    // At most one bounce sound per 250 ms.
    touch(grenade, floor);
    advance(200);
    touch(grenade, floor);
    EXPECT_EQ(sound->count(12) + sound->count(13), 1);
    // Now 260 ms have passed since the sound but only 60 since the last silent touch. A sound here
    // shows that the wait runs from the last sound and that silent touches do not restart it.
    advance(60);
    touch(grenade, floor);
    EXPECT_EQ(sound->count(12) + sound->count(13), 2);
    // Rolling along the floor makes no sound.
    advance(300);
    grenade->vel.setXYZ(100, 5, 0);
    touch(grenade, floor);
    EXPECT_EQ(sound->count(12) + sound->count(13), 2);

    touch(grenade, door);
    touch(grenade, alphadoor);
    EXPECT_FALSE(grenade->exploded);
    EXPECT_TRUE(door->hits.empty());

    Body* crate = place(new Body(), Vector(0, 40, 0), 20, 20);
    crate->mass = 10;
    crate->invMass = 0.1f;
    touch(grenade, crate);
    EXPECT_TRUE(grenade->exploded);
}

TEST_F(ProjectilesTest, GrenadeFuseGoesOffAtTheFirstThinkAfterItsLifetime)
{
    // Has to be changed before applyDefinition(), which copies the number into the weapon.
    weaponDefinitions.grenade.lifetime = 1000;
    GrenadeWeapon weapon;
    weapon.applyDefinition();
    Target* shooter = enemy(Vector(0, 0, 0));
    shooter->radius = 14.0f;
    const float launched = now();
    ASSERT_TRUE(weapon.fire(shooter, shooter->pos, Vector(0, 1, 0), launched));
    GrenadeProjectile* grenade = bodiesOf<GrenadeProjectile>().at(0);
    EXPECT_FLOAT_EQ(grenade->pos.y, 6.0f);
    // The fuse is kept as an absolute game time, not as time remaining.
    EXPECT_FLOAT_EQ(grenade->explodeTime, launched + 1000);
    EXPECT_FLOAT_EQ(grenade->explosionDamage, static_cast<float>(weaponDefinitions.grenade.damage));
    EXPECT_FLOAT_EQ(grenade->restitution, weaponDefinitions.grenade.bounceenergy);
    EXPECT_EQ(sound->count(2), 1);
    EXPECT_EQ(systemsOf("debugtrail").size(), 1u);
    // Stays negative if the grenade never goes off, which the assertion after the loop catches.
    float explodedAt = -1;
    for (int i = 0; i < 80; ++i) {
        frame(25);
        if (bodiesOf<GrenadeProjectile>().empty()) {
            explodedAt = now();
            break;
        }
    }
    ASSERT_GT(explodedAt, 0);
    EXPECT_GT(explodedAt, launched + 1000);
    // The fuse is looked at when the grenade thinks. A think just before the end of the 1000 ms
    // misses it, the next comes about 200 ms later, and time moves in steps of 25, giving 1225 ms
    // at the latest. The loop's 80 frames run to 2000 ms, so a late grenade is seen as late.
    EXPECT_LE(explodedAt, launched + 1000 + 200 + 25);
    EXPECT_EQ(sound->count(0), 1);
}

TEST_F(ProjectilesTest, WeightlessGrenadeStaysWhereItWasThrown)
{
    weaponDefinitions.grenade.mass = 0;
    GrenadeWeapon weapon;
    weapon.applyDefinition();
    Target* shooter = enemy(Vector(0, 0, 0));
    ASSERT_TRUE(weapon.fire(shooter, shooter->pos, Vector(1, 0, 0), now()));
    GrenadeProjectile* grenade = bodiesOf<GrenadeProjectile>().at(0);
    // A mass of 0 must give an inverse of 0, not the infinity that 1 / 0 would produce; an inverse
    // of 0 is what makes the body immovable.
    EXPECT_FLOAT_EQ(grenade->invMass, 0.0f);
    EXPECT_TRUE(grenade->isImmovable());
}

TEST_F(ProjectilesTest, WeaponsTakeTheirDefinitions)
{
    weaponDefinitions.grenade.delay = 700;
    weaponDefinitions.grenade.damage = 90;
    weaponDefinitions.grenade.speed = 220;
    weaponDefinitions.grenade.radius = 40;
    GrenadeWeapon grenade;
    // A new weapon holds its built-in delay even though the definition already says 700. The
    // definition takes effect with applyDefinition().
    EXPECT_FLOAT_EQ(grenade.delay, 800.0f);
    grenade.applyDefinition();
    EXPECT_FLOAT_EQ(grenade.delay, 700.0f);
    EXPECT_EQ(grenade.damage, 90);
    // The one damage number of the definition goes to both damage and explosionDamage.
    EXPECT_EQ(grenade.explosionDamage, 90);
    EXPECT_FLOAT_EQ(grenade.speed, 220.0f);
    EXPECT_FLOAT_EQ(grenade.explosionRadius, 40.0f);

    weaponDefinitions.rocket.delay = 600;
    weaponDefinitions.rocket.damage = 70;
    weaponDefinitions.rocket.speed = 500;
    weaponDefinitions.rocket.radius = 50;
    weaponDefinitions.rocket.knockback = 2;
    RocketWeapon rocket;
    EXPECT_FLOAT_EQ(rocket.delay, 900.0f);
    rocket.applyDefinition();
    EXPECT_FLOAT_EQ(rocket.delay, 600.0f);
    EXPECT_EQ(rocket.explosionDamage, 70);
    EXPECT_FLOAT_EQ(rocket.speed, 500.0f);
    EXPECT_FLOAT_EQ(rocket.explosionRadius, 50.0f);
    // The definition's knockback arrives in the weapon as its explosion force.
    EXPECT_FLOAT_EQ(rocket.explosionForce, 2.0f);
}

// A save game keeps grenades in flight but never the hook; a grenade brought back from a save
// that holds no fuse is the factory's prototype, so its fuse reads 0 and it goes off at its
// first think.
TEST_F(ProjectilesTest, SavedGrenadeComesBackWithAnExpiredFuse)
{
    GrenadeProjectile* flying = projectileAt<GrenadeProjectile>(Vector(0, 0, 0));
    flying->explodeTime = now() + 5000;
    // Placed in the world just to be left out: two projectiles are in the list, but one element
    // must be written.
    projectileAt<GrappleProjectile>(Vector(50, 0, 0));
    TiXmlElement save("Save");
    writeLevelObjects(&save, game.bodies);
    int written = 0;
    for (TiXmlElement* p = save.FirstChildElement("Objects")->FirstChildElement("P"); p; p = p->NextSiblingElement("P"))
        ++written;
    EXPECT_EQ(written, 1);

    GameBodyFactory factory;
    {
        StdoutCapture quiet;
        factory.registerPrototypes();
    }
    GrenadeProjectile* restored = dynamic_cast<GrenadeProjectile*>(factory.create("grenadeprojectile"));
    ASSERT_NE(restored, nullptr);
    restored->makeRectangleWhite(8, 8);
    restored->calculateBounds();
    restored->setPosition(Vector(0, 100, 0));
    game.spawnBody(restored);
    EXPECT_FLOAT_EQ(restored->explodeTime, 0.0f);
    advance(10);
    // Called directly, so the result does not depend on when a frame would find the grenade due.
    restored->think(0.2f);
    EXPECT_TRUE(restored->exploded);
}

// --- Plasma bolts ---------------------------------------------------------------------

TEST_F(ProjectilesTest, PlasmaBoltFliesInvisiblyAndItsParticlesKeepTheLastBoltsDrift)
{
    PlasmaPistolWeapon weapon;
    // Differs from the bolt's own damage of 4, so the 7 found in the bolt and in the hit must have
    // come from the weapon.
    weapon.damage = 7;
    weapon.enemyWeapon = true;
    Target* shooter = enemy(Vector(0, 0, 0));
    shooter->radius = 14.0f;
    ASSERT_TRUE(weapon.fire(shooter, shooter->pos, Vector(1, 0, 0), now()));
    // No time passes between the two shots, so the delay has to be cleared or the second would be
    // refused.
    weapon.resetDelay();
    ASSERT_TRUE(weapon.fire(shooter, shooter->pos, Vector(-1, 0, 0), now()));
    std::vector<PlasmaPistolProjectile*> bolts = bodiesOf<PlasmaPistolProjectile>();
    ASSERT_EQ(bolts.size(), 2u);
    EXPECT_FLOAT_EQ(bolts[0]->pos.x, 16.0f);
    EXPECT_FLOAT_EQ(bolts[0]->constantvelocity.x, 300.0f);
    EXPECT_FALSE(bolts[0]->visible);
    EXPECT_FLOAT_EQ(bolts[0]->explosionDamage, 7.0f);
    ASSERT_EQ(sound->plays.size(), 2u);
    EXPECT_EQ(sound->plays[0].key, 34);
    EXPECT_EQ(sound->plays[0].channel, 3);
    // The definition is shared, so the right-flying bolt's particles now drift left.
    std::vector<ParticleSystem*> trails = systemsOf("plasmabullet");
    ASSERT_EQ(trails.size(), 2u);
    // The first bolt was fired to the right at 300, yet its trail reads -300: both trails point at
    // one set of parameters, and the second shot wrote its own velocity there.
    EXPECT_FLOAT_EQ(trails[0]->params->vel.x, -300.0f);

    // Touching: the small blast lands just behind the bolt, inside the victim.
    Target* victim = enemy(Vector(20, 0, 0));
    touch(bolts[0], victim);
    ASSERT_EQ(victim->hits.size(), 1u);
    EXPECT_EQ(victim->hits[0].amount, 7);
    EXPECT_EQ(victim->hits[0].type, DamageType::plasma);
    EXPECT_EQ(sound->count(35), 1);
    // A bolt has its own hit sound and must not set off the explosion sound or the screen flash of
    // a rocket.
    EXPECT_EQ(sound->count(0), 0);
    EXPECT_EQ(game.overlay, nullptr);
    EXPECT_EQ(systemsOf("plasmahit").size(), 1u);
}

// --- The grappling hook ---------------------------------------------------------------

TEST_F(ProjectilesTest, GrappleThrowsOneHookThatSticksAndRetracts)
{
    GrappleWeapon weapon;
    // Other than a count going down by one, 5 gives -1 here and not 4.
    EXPECT_EQ(weapon.ammoAfterShot(5), -1);
    ASSERT_TRUE(weapon.fire(player, player->pos, Vector(1, 0, 0), now()));
    GrappleProjectile* hook = weapon.hook;
    ASSERT_NE(hook, nullptr);
    // A launch ties three things together: the weapon holds the hook, the player holds the same
    // hook, and the player is marked as grappling. unfire() has to undo all three.
    EXPECT_EQ(player->hook, hook);
    EXPECT_TRUE(player->grappling);
    EXPECT_TRUE(inWorld(hook));
    EXPECT_FLOAT_EQ(hook->vel.x, 300.0f);
    EXPECT_FALSE(hook->solid);
    EXPECT_EQ(sound->count(3), 1);
    advance(50);
    // With the hook still out 50 ms later the shot is refused. The one at the end of the test,
    // after the release and another 40 ms, goes through.
    EXPECT_FALSE(weapon.fire(player, player->pos, Vector(1, 0, 0), now()));

    Body* rock = wall(Vector(100, 0, 0));
    touch(hook, player);
    EXPECT_FALSE(hook->stuck);
    touch(hook, rock);
    // The repeated contact must change nothing: the hook is already stuck, and the sound count
    // below stays at one.
    touch(hook, rock);
    EXPECT_TRUE(hook->stuck);
    EXPECT_TRUE(hook->isImmovable());
    EXPECT_TRUE(hook->vel.isZero());
    EXPECT_EQ(sound->count(20), 1);

    weapon.unfire(now());
    EXPECT_EQ(weapon.hook, nullptr);
    EXPECT_EQ(player->hook, nullptr);
    EXPECT_FALSE(player->grappling);
    // Releasing marks the hook for clean-up and does not delete it, so the pointer can still be
    // used until the next frame has run.
    EXPECT_TRUE(hook->cancleanup);
    // A retracted hook that still thinks this step does not hand itself back.
    hook->think(0.2f);
    EXPECT_EQ(player->hook, nullptr);
    frame(40);
    EXPECT_FALSE(inWorld(hook));
    EXPECT_TRUE(weapon.fire(player, player->pos, Vector(1, 0, 0), now()));
}

struct PullCase {
    const char* name;
    Vector hookAt;
    // The velocity the player should have after one think, to be reached whatever he was doing
    // before.
    Vector expectedVel;
};

void PrintTo(const PullCase& c, std::ostream* os)
{
    *os << c.name;
}

class GrapplePullTest : public ProjectilesTest, public ::testing::WithParamInterface<PullCase> {};

TEST_P(GrapplePullTest, StuckHookSetsThePlayersVelocity)
{
    const PullCase& c = GetParam();
    GrappleProjectile* hook = projectileAt<GrappleProjectile>(c.hookAt);
    // Set by hand, so no wall or touch is needed to bring the hook into this state.
    hook->stuck = true;
    // A start other than zero shows that the pull replaces the velocity; if it were added, the
    // results would be off by -7 and 3.
    player->vel.setXYZ(-7, 3, 0);
    hook->think(0.2f);
    EXPECT_EQ(player->hook, hook);
    EXPECT_NEAR(player->vel.x, c.expectedVel.x, 1e-3);
    EXPECT_NEAR(player->vel.y, c.expectedVel.y, 1e-3);
    EXPECT_FALSE(std::isnan(player->vel.x) || std::isnan(player->vel.y));
}

// For the first row the distance is 500, so a pull speed of 400 gives 400 * 300 / 500 = 240 and
// 400 * 400 / 500 = 320. A distance of 40.5 still pulls at 400, while 30 gives 50. In the last row
// the distance is 0 and there is no direction to divide out, so the result must be zero and not a
// NaN.
INSTANTIATE_TEST_SUITE_P(
    Distances, GrapplePullTest,
    ::testing::Values(PullCase{"FarIsPullSpeed", Vector(300, 400, 0), Vector(240, 320, 0)},
                      PullCase{"JustBeyond40", Vector(0, 40.5f, 0), Vector(0, 400, 0)},
                      PullCase{"Within40IsSlow", Vector(-30, 0, 0), Vector(-50, 0, 0)},
                      PullCase{"OnTheHookStops", Vector(0, 0, 0), Vector(0, 0, 0)}),
    [](const ::testing::TestParamInfo<PullCase>& info) { return std::string(info.param.name); });

TEST_F(ProjectilesTest, FlyingHookDoesNotPullAndDeletedHookLeavesThePlayer)
{
    GrappleProjectile* hook = projectileAt<GrappleProjectile>(Vector(300, 0, 0));
    player->vel.setXYZ(5, 0, 0);
    hook->think(0.2f);
    EXPECT_FLOAT_EQ(player->vel.x, 5.0f);
    // A flying hook already reports itself to the player, though it leaves his velocity alone.
    EXPECT_EQ(player->hook, hook);
    // Level bodies can go while the hook is out; the player must not keep a dangling hook.
    game.removeBodyNow(hook);
    delete hook;
    EXPECT_EQ(player->hook, nullptr);

    // The weapon forgets a hook it is told to without removing it; the hook, deleted after
    // the weapon, no longer reaches back to it.
    GrappleProjectile* kept = projectileAt<GrappleProjectile>(Vector(200, 0, 0));
    {
        GrappleWeapon weapon;
        // The link runs both ways, and without a launch both ends have to be joined by hand.
        weapon.hook = kept;
        kept->launcher = &weapon;
        weapon.nextFireTime = 99999;
        weapon.resetDelay();
        EXPECT_EQ(weapon.hook, nullptr);
        EXPECT_FLOAT_EQ(weapon.nextFireTime, 0.0f);
        EXPECT_FALSE(kept->cancleanup) << "forgetting the hook removed it";
    }
    // The weapon's scope has ended, so its hook must have lost the pointer back. Otherwise the
    // delete below would reach into a weapon that no longer exists.
    EXPECT_EQ(kept->launcher, nullptr);
    game.removeBodyNow(kept);
    delete kept;
}

TEST_F(ProjectilesTest, ADeletedHookLeavesItsWeaponAndAGoneWeaponLeavesItsHook)
{
    GrappleWeapon weapon;
    ASSERT_TRUE(weapon.fire(player, player->pos, Vector(1, 0, 0), now()));
    GrappleProjectile* hook = weapon.hook;
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook->launcher, &weapon);
    // Deleted as a level's unload deletes it, with no release first.
    game.removeBodyNow(hook);
    delete hook;
    EXPECT_EQ(weapon.hook, nullptr) << "the weapon still points at the deleted hook";
    // Releasing with no hook out must do no harm and must leave the weapon able to fire again.
    weapon.unfire(now());
    EXPECT_TRUE(weapon.fire(player, player->pos, Vector(1, 0, 0), now() + 100)) << "no new hook after the old one went";

    GrappleProjectile* orphan = nullptr;
    {
        GrappleWeapon gone;
        // The first weapon's new hook is still out, so a hook in flight blocks its own weapon and
        // not another one.
        ASSERT_TRUE(gone.fire(player, player->pos, Vector(-1, 0, 0), now()));
        // Copied out before the scope ends, because the weapon that holds the pointer is gone
        // after it.
        orphan = gone.hook;
        ASSERT_NE(orphan, nullptr);
    }
    EXPECT_EQ(orphan->launcher, nullptr) << "the hook still points at the weapon that is gone";
}

TEST_F(ProjectilesTest, NoPlayerMeansNoHook)
{
    GameplaySingleton::instance()->resources->player = nullptr;
    GrappleWeapon weapon;
    StdoutCapture out;
    EXPECT_FALSE(weapon.fire(nullptr, Vector(0, 0, 0), Vector(1, 0, 0), now()));
    weapon.unfire(now());
    GrappleProjectile* hook = projectileAt<GrappleProjectile>(Vector(10, 0, 0));
    hook->think(0.2f);
    // The text is collected and the player put back before the checks, so a failed check cannot
    // leave the resources without him.
    const std::string text = out.text();
    GameplaySingleton::instance()->resources->player = player;
    EXPECT_NE(text.find("NULL PLAYER for grappleweapon fire"), std::string::npos);
    EXPECT_NE(text.find("NULL PLAYER for grappleweapon unfire"), std::string::npos);
    EXPECT_NE(text.find("NULL PLAYER for grappleprojectile think"), std::string::npos);
    // The one hook is the one spawned by hand: the refused shot added none, and the think without
    // a player did not remove it.
    EXPECT_TRUE(bodiesOf<GrappleProjectile>().size() == 1u);
}

// --- What an explosion looks like ------------------------------------------------------

// The shipped explosion and plasma-hit particles drawn by the real renderer: a rocket's blast
// left of the centre and a plasma hit right of it, seen by the game's world camera.
TEST(ProjectileEffectsWindowTest, ExplosionAndPlasmaHitLightTheirPlaces)
{
    RenderWindow window(320, 240);
    ASSERT_TRUE(window.ok()) << window.error();
    // The particle file is named by a relative path, so the working directory must be the game's
    // before the definitions are loaded.
    ScopedWorkingDir cwd(BX_GAME_DIR);
    Renderer& renderer = window.renderer();
    particleManager.setRenderer(&renderer);
    {
        StdoutCapture quiet;
        particleManager.init();
        particleManager.loadDefinitions("data/particles/particles.xml");
    }
    GameplaySingleton::destroy();
    RocketProjectile rocket;
    // Leaves out the screen flash, so that particles are what lights the pixels counted below.
    rocket.noFlash = true;
    // Calls the visible part of an explosion alone; no world, owner or damage is involved.
    rocket.explosionEffects(Vector(-60, 0, 0));
    PlasmaPistolProjectile bolt;
    bolt.explosionEffects(Vector(60, 0, 0));

    renderer.beginFrame();
    renderer.setCamera(0, 0, -256);
    // Twelve fixed steps let the particles spread before the single draw, independent of how fast
    // the machine runs.
    for (int i = 0; i < 12; ++i)
        particleManager.update(ParticleManager::stepSeconds, &renderer);
    particleManager.draw(&renderer);
    const std::string shot = ::testing::TempDir() + "projectile_effects.png";
    EXPECT_TRUE(window.saveScreenshot(shot)) << shot;
    std::vector<Rgba> pixels = window.readPixels(0, 0, 320, 240);
    // Counts pixels in rows 80 to 159 and columns x0 up to but not including x1, where at least
    // one colour channel is above 40.
    auto litIn = [&pixels](int x0, int x1) {
        int n = 0;
        for (int y = 80; y < 160; ++y)
            for (int x = x0; x < x1; ++x) {
                // The pixels lie row by row, 320 to a row: x 95 in row 80 is index 80 * 320 + 95 =
                // 25695.
                const Rgba& p = pixels[static_cast<std::size_t>(y) * 320 + x];
                n += (p.r > 40 || p.g > 40 || p.b > 40) ? 1 : 0;
            }
        return n;
    };
    // 60 units each side of the centre land about 30 pixels left and right of it.
    EXPECT_GT(litIn(95, 160), 200);
    // The centre column is 160, so the blast at -60 shows near column 130 and the plasma hit at 60
    // near 190, each inside its counted range. The thresholds of 200 and 5 reflect how much
    // smaller the plasma hit is.
    EXPECT_GT(litIn(172, 205), 5);
    // The fire belongs to the rocket only: the plasma hit stays small and blue.
    EXPECT_EQ(litIn(230, 320), 0);
    // The particle manager is global and outlives this window, so it is shut down and detached
    // from the renderer before the window goes.
    particleManager.shutdown();
    particleManager.setRenderer(nullptr);
}

} // namespace

