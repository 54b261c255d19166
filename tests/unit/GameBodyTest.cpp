/*
 * Checks how a GameBody takes damage, dies, revives, reads level parameters, saves its state and
 * keeps its owner and child links in step. The fixture points the gameplay singleton at its own
 * Game, sets the clock by hand and loads real particle definitions, so a test can read the outcome
 * from the body's fields and from the particle systems that were started. Damage and level
 * parameters run as tables of rows through one parameterised test each, while the sequences that
 * depend on time or object lifetime have tests of their own. Bodies belong to the test that makes
 * them; the Game's lists merely point at them.
 */
#include <gtest/gtest.h>

#include <climits>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/app/GameResourceBundle.h"
#include "gameplay/GameBody.h"
#include "gameplay/GameplaySingleton.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/fx/TextParticleSystem.h"
#include "support/TestFiles.h"

namespace {

// Accepts only the boss blocks' damage, as the block boss does.
class BlockOnlyBody : public GameBody {
public:
    bool canBeDamagedBy(int damageType) override { return damageType == DamageType::bossBlock; }
};

// Records every trigger it receives.
class TriggerProbe : public GameBody {
public:
    // The log is borrowed and must outlive the probe. Several probes may share one log, which then
    // shows the order in which they were triggered.
    explicit TriggerProbe(std::vector<std::pair<TriggerProbe*, GameBody*>>* log) : log(log) {}
    void trigger(GameBody* activator) override { log->emplace_back(this, activator); }
    bool answersTriggers() const override { return true; }
    std::vector<std::pair<TriggerProbe*, GameBody*>>* log;
};

// A Game without a window whose clock and particle definitions belong to the test. The shipped
// particle file supplies the effect ids, so the systems made tell which effect was started.
class GameBodyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from a fresh singleton, so the clock and resources of an earlier test cannot leak
        // into this one.
        GameplaySingleton::destroy();
        GameplaySingleton* singleton = GameplaySingleton::instance();
        singleton->resources = new GameResourceBundle();
        singleton->resources->game = &game;
        // Has to follow the creation of the singleton, because the clock lives inside it.
        setTime(0);
        // The definitions path below is relative, so the working directory has to change before
        // the load.
        ScopedWorkingDir cwd(BX_GAME_DIR);
        particleManager.loadDefinitions("data/particles/particles.xml");
        // A fatal failure here keeps the test body from running. Without it, tests that expect no
        // effects could pass merely because nothing was loaded.
        ASSERT_NE(particleManager.findDefinition("debugblood"), nullptr);
    }

    void TearDown() override
    {
        // Bodies registered by a test are usually its local variables, which are already destroyed
        // when TearDown runs. The stale pointers are dropped before the rest is taken down.
        game.bodies.clear();
        game.activeBodies.clear();
        game.player = nullptr;
        // The particle manager outlives the fixture, so its live systems must go or the next test
        // would count them.
        particleManager.shutdown();
        GameplaySingleton::destroy();
        game.deleteSubsystems();
    }

    // Sets the elapsed game time, which is now minus start. With 500 the clock runs from 1000 to
    // 1500, and a death at that moment is stamped from 500.
    void setTime(float ms)
    {
        BasicTimer& clock = GameplaySingleton::instance()->clock;
        clock.start = 1000.0f;
        clock.now = 1000.0f + ms;
    }

    // Definition ids of the live particle systems, oldest first.
    static std::vector<std::string> effects()
    {
        std::vector<std::string> ids;
        // A system without params is listed as "?", so it still counts towards the number of
        // effects.
        for (ParticleSystem* system : particleManager.systems)
            ids.push_back(system->params ? system->params->id : std::string("?"));
        return ids;
    }

    // Compares whole ids, so "debugbloodexplosion" is not counted as "debugblood".
    static int countEffect(const std::string& id)
    {
        int n = 0;
        for (const std::string& each : effects())
            n += each == id ? 1 : 0;
        return n;
    }

    Game game;
};

// ---- damage pipeline ----

struct DamageCase {
    // Becomes the last part of the generated test's name, so it must be unique and hold just
    // letters, digits or underscores.
    const char* name;
    int health;
    int armour;
    bool takedamage;
    bool godMode;
    bool blockOnly;
    bool showdamage;
    bool hasinvinc;
    // Rows without hasinvinc leave this at 1, so the factor matters just in the invincible rows.
    float takenFactor;
    int amount;
    int damageType;
    // May be negative, since health is not clamped at zero when a hit overshoots.
    int wantHealth;
    int wantArmour;
    // Expected for both dying and cancleanup, which must agree after the hit.
    bool wantDead;
    // Number of "debugblood" effects. Hits that are refused or fully absorbed still expect 1;
    // showdamage is what turns it off.
    int wantPain;
};

// GoogleTest finds this overload by argument type and prints the row's name instead of its raw
// bytes.
void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

class GameBodyDamageTest : public GameBodyTest, public ::testing::WithParamInterface<DamageCase> {};

// The order of the steps matters: the factor scales the hit first, armour absorbs from the result,
// and health pays the rest. A hit of 30 at factor 0.5 against 10 armour becomes 15, then 5,
// leaving 95 health; taking armour off first would leave 90.
TEST_P(GameBodyDamageTest, HitGoesThroughFiltersFactorAndArmour)
{
    const DamageCase& c = GetParam();
    std::unique_ptr<GameBody> body(c.blockOnly ? new BlockOnlyBody() : new GameBody());
    body->health = c.health;
    body->armour = c.armour;
    body->takedamage = c.takedamage;
    body->godMode = c.godMode;
    body->showdamage = c.showdamage;
    body->hasinvinc = c.hasinvinc;
    body->damagetakenfactor = c.takenFactor;

    body->takeDamage(c.amount, c.damageType);

    EXPECT_EQ(body->health, c.wantHealth);
    EXPECT_EQ(body->armour, c.wantArmour);
    EXPECT_EQ(body->dying, c.wantDead);
    EXPECT_EQ(body->cancleanup, c.wantDead) << "a dead body is handed to the world for removal";
    EXPECT_EQ(countEffect("debugblood"), c.wantPain);
}

// A hit of 50 on 30 armour leaves 20 for health, so 100 drops to 80. Fractions are cut off: half
// of 3 is 1. Reaching exactly zero health kills, and a plain hit of 0 finishes a body already at
// zero, but a hit of 1 halved to 0 stops before the death check. Overkill of 50 on 20 health and
// 10 armour ends at -20. The INT_MIN row matters because subtracting such an armour value from the
// damage would overflow an int.
INSTANTIATE_TEST_SUITE_P(
    Pipeline, GameBodyDamageTest,
    ::testing::Values(
        // name, health, armour, takedamage, god, blockOnly, showdamage, invinc, factor, amount, type,
        // -> health, armour, dead, pain effects
        DamageCase{"ArmourTakesWhatItCan", 100, 30, true, false, false, true, false, 1, 50, 1, 80, 0, false, 1},
        DamageCase{"ArmourTakesAll", 100, 80, true, false, false, true, false, 1, 50, 1, 100, 30, false, 1},
        DamageCase{"NoArmour", 100, 0, true, false, false, true, false, 1, 50, 1, 50, 0, false, 1},
        DamageCase{"CannotBeHurtStillShowsPain", 100, 30, false, false, false, true, false, 1, 50, 1, 100, 30, false,
                   1},
        DamageCase{"GodMode", 100, 30, true, true, false, true, false, 1, 500, 1, 100, 30, false, 1},
        DamageCase{"RefusedType", 100, 0, true, false, true, true, false, 1, 50, DamageType::rocket, 100, 0, false, 1},
        DamageCase{"RefusedHazard", 100, 0, true, false, true, true, false, 1, 50, DamageType::hazard, 100, 0, false,
                   1},
        DamageCase{"AcceptedType", 100, 0, true, false, true, true, false, 1, 50, DamageType::bossBlock, 50, 0, false,
                   1},
        DamageCase{"InvincibleFactorZero", 100, 30, true, false, false, true, true, 0, 50, 1, 100, 30, false, 1},
        DamageCase{"InvincibleHalfOfThreeIsOne", 100, 0, true, false, false, true, true, 0.5f, 3, 1, 99, 0, false, 1},
        DamageCase{"InvincibleHalfThenArmour", 100, 10, true, false, false, true, true, 0.5f, 30, 1, 95, 0, false, 1},
        DamageCase{"ExactlyZeroKills", 50, 0, true, false, false, true, false, 1, 50, 1, 0, 0, true, 1},
        DamageCase{"ZeroHitFinishesBodyAtZero", 0, 0, true, false, false, true, false, 1, 0, 1, 0, 0, true, 1},
        DamageCase{"ZeroAfterFactorStopsEarly", 0, 0, true, false, false, true, true, 0.5f, 1, 1, 0, 0, false, 1},
        DamageCase{"NoShowDamageNoPain", 100, 0, true, false, false, false, false, 1, 50, 1, 50, 0, false, 0},
        DamageCase{"ArmourCannotSaveFromOverkill", 20, 10, true, false, false, true, false, 1, 50, 1, -20, 0, true, 1},
        // Armour below none (typed or edited into a save) is none: it took as much health again.
        DamageCase{"ArmourBelowNoneIsNone", 100, -50, true, false, false, true, false, 1, 10, 1, 90, 0, false, 1},
        DamageCase{"ArmourFarBelowNoneIsNone", 100, INT_MIN, true, false, false, true, false, 1, 10, 1, 90, 0, false,
                   1}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// These two states end the hit before the pain effect, unlike god mode or a refused damage type,
// which block the damage but still show it. Both bodies keep the default health of 100.
TEST_F(GameBodyTest, DyingOrLimboBodyIgnoresHitsWithoutPain)
{
    GameBody dying;
    dying.takedamage = true;
    dying.dying = true;
    dying.takeDamage(50, 1);
    GameBody limbo;
    limbo.takedamage = true;
    limbo.inlimbo = true;
    limbo.takeDamage(50, 1);

    EXPECT_EQ(dying.health, 100);
    EXPECT_EQ(limbo.health, 100);
    EXPECT_TRUE(effects().empty());
}

TEST_F(GameBodyTest, OutgoingDamageAndGiftsAreCapped)
{
    GameBody body;
    body.damagefactor = 2.5f;
    // 3 times 2.5 is 7.5, and the fraction is dropped.
    EXPECT_EQ(body.scaleOutgoingDamage(3), 7);
    body.damagefactor = 4.0f;
    EXPECT_EQ(body.scaleOutgoingDamage(25), 100);

    body.health = 190;
    // 190 plus 50 would be 240, but the gift stops at the default maximum of 200. Armour below
    // behaves the same way: 150 plus 80 ends at 200.
    body.giveHealth(50);
    EXPECT_EQ(body.health, 200);
    body.armour = 150;
    body.giveArmour(80);
    EXPECT_EQ(body.armour, 200);
}

// ---- death, targets, limbo and revival ----

TEST_F(GameBodyTest, LastLifeLeavesOwnerReleasesChildrenTriggersTargetsAndIsRemoved)
{
    std::vector<std::pair<TriggerProbe*, GameBody*>> log;
    GameBody owner;
    // Allocated on the heap and deleted at the end of the test. Death merely flags the body for
    // removal, so its fields can still be inspected afterwards.
    GameBody* victim = new GameBody();
    GameBody grandchild;
    TriggerProbe first(&log), second(&log);
    Body plain;
    victim->takedamage = true;
    victim->setOwner(&owner);
    // Set by hand after linking, so the expected drop to 0 has a known starting point.
    owner.numalive = 1;
    grandchild.setOwner(victim);
    victim->addTarget(&first);
    // Sits between the two probes to show that a target which is no GameBody is passed over
    // without ending the loop.
    victim->addTarget(&plain);
    victim->addTarget(&second);
    setTime(500);

    // 150 against the default 100 health and single life makes this a final death in one hit.
    victim->takeDamage(150, DamageType::rocket);

    EXPECT_TRUE(victim->dying) << "stays set while the body waits for removal";
    EXPECT_FALSE(victim->inlimbo);
    EXPECT_EQ(victim->numlives, 0);
    EXPECT_FLOAT_EQ(victim->deathtime, 500 + 5000);
    EXPECT_TRUE(victim->cancleanup);
    EXPECT_EQ(victim->owner, nullptr);
    EXPECT_TRUE(owner.children.empty());
    EXPECT_EQ(owner.numalive, 0);
    EXPECT_EQ(grandchild.owner, nullptr);
    EXPECT_TRUE(victim->children.empty());
    ASSERT_EQ(log.size(), 2u) << "the plain Body target is skipped";
    EXPECT_EQ(log[0].first, &first);
    EXPECT_EQ(log[1].first, &second);
    EXPECT_EQ(log[0].second, victim);
    // Comparing the whole list checks the order too: pain comes first, then the explosion and the
    // ghost, with nothing else started.
    EXPECT_EQ(effects(), (std::vector<std::string>{"debugblood", "debugbloodexplosion", "deathghost"}));

    // A second death changes nothing.
    victim->die();
    // A repeated death must not take the life count below zero, fire the targets again or add
    // effects.
    EXPECT_EQ(victim->numlives, 0);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(effects().size(), 3u);
    delete victim;
}

TEST_F(GameBodyTest, LifeLeftGoesToLimboAndRevivesStrictlyAfterThreeSeconds)
{
    GameBody owner;
    GameBody body;
    body.takedamage = true;
    body.thinks = true;
    // Two lives make the first death a temporary one. Health and initialhealth differ so that the
    // revival shows which of them it restores.
    body.numlives = 2;
    body.health = 40;
    body.initialhealth = 75;
    body.armour = 10;
    body.vel = Vector(30, 40, 0);
    body.setOwner(&owner);
    owner.numalive = 1;
    setTime(1000);

    // Armour takes 10 of the 60, and the remaining 50 bring health from 40 to -10, which costs one
    // life.
    body.takeDamage(60, 1);

    EXPECT_TRUE(body.inlimbo);
    EXPECT_FALSE(body.dying);
    EXPECT_FALSE(body.visible);
    EXPECT_FALSE(body.solid);
    EXPECT_FALSE(body.cancleanup);
    EXPECT_EQ(body.numlives, 1);
    EXPECT_TRUE(body.vel.isZero());
    // Death at 1000 plus the three seconds in limbo.
    EXPECT_FLOAT_EQ(body.revivetime, 4000);
    EXPECT_EQ(body.owner, &owner) << "with lives left the body stays with its owner";
    EXPECT_EQ(owner.numalive, 1);
    EXPECT_EQ(countEffect("deathghost"), 1) << "every death shows its effects";

    // In limbo: hits and deaths do nothing; think keeps it still and hidden.
    body.takeDamage(500, 1);
    body.die();
    EXPECT_EQ(body.numlives, 1);
    // Both values are set against the rules of limbo, so the next think has to put them right
    // again.
    body.vel = Vector(5, 5, 0);
    body.visible = true;
    setTime(4000);
    body.think(0.2f);
    EXPECT_TRUE(body.inlimbo) << "revival comes strictly after the revive time";
    EXPECT_FALSE(body.visible);
    EXPECT_TRUE(body.vel.isZero());

    // Half a millisecond past the revive time is enough, and float holds this value exactly.
    setTime(4000.5f);
    body.think(0.2f);
    EXPECT_FALSE(body.inlimbo);
    EXPECT_TRUE(body.visible);
    EXPECT_TRUE(body.solid);
    // Health returns to initialhealth, not to the 40 the body had before the hit.
    EXPECT_EQ(body.health, 75);
    EXPECT_EQ(body.armour, 0) << "the armour the hit took stays taken";

    // The last life ends for good.
    body.takeDamage(100, 1);
    EXPECT_TRUE(body.dying);
    EXPECT_TRUE(body.cancleanup);
    EXPECT_EQ(body.owner, nullptr);
    EXPECT_EQ(owner.numalive, 0);
}

// The flag hides the effects only: the hit of 500 still kills and the body is still marked for
// removal.
TEST_F(GameBodyTest, ShowDamageOffShowsNeitherPainNorDeath)
{
    GameBody body;
    body.takedamage = true;
    body.showdamage = false;
    body.takeDamage(500, 1);
    EXPECT_TRUE(body.cancleanup);
    EXPECT_TRUE(effects().empty());
}

TEST_F(GameBodyTest, FloatingTextIsATextSystemRaisedInFront)
{
    GameBody body;
    body.spawnFloatingText(Vector(10, 20, 0), "vera", 12, true, 0.75f, "+25");
    ASSERT_EQ(particleManager.systems.size(), 1u);
    // The manager stores base class pointers, so the cast proves that a text system was created.
    TextParticleSystem* text = dynamic_cast<TextParticleSystem*>(particleManager.systems.front());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "+25");
    EXPECT_EQ(text->font, "vera");
    EXPECT_EQ(text->fontSize, 12);
    EXPECT_TRUE(text->shadow);
    EXPECT_FLOAT_EQ(text->scale, 0.75f);
    EXPECT_FLOAT_EQ(text->origin.x, 10);
    EXPECT_FLOAT_EQ(text->origin.y, 20);
    // The given z of 0 comes back as 0.2, while x and y stay as passed.
    EXPECT_FLOAT_EQ(text->origin.z, 0.2f);
}

// ---- level parameters ----

struct ParamCase {
    const char* name;
    // Key names match whatever their case, as the "Health" and "LIVES" rows show.
    std::map<std::string, std::string> params;
    int wantHealth;
    // A health key sets the maximum and the initial health along with the current one. Without it,
    // the defaults of 100, 200 and 100 remain.
    int wantMax;
    int wantInitial;
    int wantLives;
};

void PrintTo(const ParamCase& c, std::ostream* os)
{
    *os << c.name;
}

class GameBodyParamsTest : public GameBodyTest, public ::testing::WithParamInterface<ParamCase> {};

TEST_P(GameBodyParamsTest, HealthAndLivesFromTheLevel)
{
    const ParamCase& c = GetParam();
    GameBody body;
    body.setParams(c.params);
    EXPECT_EQ(body.health, c.wantHealth);
    EXPECT_EQ(body.maxhealth, c.wantMax);
    EXPECT_EQ(body.initialhealth, c.wantInitial);
    EXPECT_EQ(body.numlives, c.wantLives);
}

// Text that is not a number reads as 0, and 99999999999, too large for an int, stops at INT_MAX
// instead of wrapping round. Keys must match in full, so "healthy" changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, GameBodyParamsTest,
    ::testing::Values(ParamCase{"CapitalHealth", {{"Health", "250"}}, 250, 250, 250, 1},
                      ParamCase{"Lives", {{"LIVES", "3"}}, 100, 200, 100, 3},
                      ParamCase{"NotANumberIsZero", {{"health", "lots"}}, 0, 0, 0, 1},
                      ParamCase{"HugeHealthSaturates", {{"health", "99999999999"}}, INT_MAX, INT_MAX, INT_MAX, 1},
                      ParamCase{"OtherKeysIgnored", {{"healthy", "5"}, {"armour", "50"}}, 100, 200, 100, 1}),
    [](const ::testing::TestParamInfo<ParamCase>& info) { return std::string(info.param.name); });

// ---- save state ----

TEST_F(GameBodyTest, StateSurvivesASaveFileRoundTrip)
{
    GameBody owner;
    owner.autoid = 7;
    GameBody saved;
    saved.health = 42;
    saved.maxhealth = 300;
    saved.armour = 17;
    saved.maxarmour = 150;
    saved.takedamage = true;
    saved.showdamage = false;
    saved.dying = true;
    saved.deathtime = 123456.75f;
    saved.deathdelay = 2500;
    saved.nextpaintime = 9876.5f;
    saved.notarget = true;
    saved.numalive = 3;
    saved.maxalive = 6;
    saved.setOwner(&owner);
    saved.hasquad = true;
    saved.quadtime = 31000.25f;
    saved.damagefactor = 4;
    saved.hasinvinc = true;
    saved.invinctime = 45000.5f;
    saved.damagetakenfactor = 0.5f;
    saved.numlives = 2;
    saved.inlimbo = true;
    saved.revivetime = 7000.125f;
    saved.initialhealth = 80;

    TempDir dir;
    {
        // This document goes out of scope before the file is loaded, so the state can reach the
        // second body through the file alone.
        TiXmlDocument doc;
        // The document takes ownership of the linked element, so it is not deleted here.
        TiXmlElement* custom = new TiXmlElement("custom");
        doc.LinkEndChild(custom);
        saved.writeState(custom);
        // The fixed decimals matter for long game times: with six significant digits this would
        // become 123457 and lose its fraction.
        EXPECT_STREQ(custom->Attribute("deathtime"), "123456.750000");
        // A pointer means nothing in a file, so the owner is stored by its autoid.
        EXPECT_STREQ(custom->Attribute("ownerid"), "7");
        EXPECT_STREQ(custom->Attribute("showdamage"), "false");
        ASSERT_TRUE(doc.SaveFile(dir.file("state.xml")));
    }
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(dir.file("state.xml")));
    GameBody loaded;
    // The custom element was linked directly to the document, which makes it the root after
    // loading.
    loaded.readState(doc.RootElement());

    EXPECT_EQ(loaded.health, 42);
    EXPECT_EQ(loaded.maxhealth, 300);
    EXPECT_EQ(loaded.armour, 17);
    EXPECT_EQ(loaded.maxarmour, 150);
    EXPECT_TRUE(loaded.takedamage);
    EXPECT_FALSE(loaded.showdamage);
    EXPECT_TRUE(loaded.dying);
    EXPECT_FLOAT_EQ(loaded.deathtime, 123456.75f);
    EXPECT_FLOAT_EQ(loaded.deathdelay, 2500);
    EXPECT_FLOAT_EQ(loaded.nextpaintime, 9876.5f);
    EXPECT_TRUE(loaded.notarget);
    EXPECT_EQ(loaded.numalive, 3);
    EXPECT_EQ(loaded.maxalive, 6);
    EXPECT_EQ(loaded.ownerid, 7);
    EXPECT_EQ(loaded.owner, nullptr) << "the owner is found again at linking";
    EXPECT_TRUE(loaded.hasquad);
    EXPECT_FLOAT_EQ(loaded.quadtime, 31000.25f);
    EXPECT_FLOAT_EQ(loaded.damagefactor, 4);
    EXPECT_TRUE(loaded.hasinvinc);
    EXPECT_FLOAT_EQ(loaded.invinctime, 45000.5f);
    EXPECT_FLOAT_EQ(loaded.damagetakenfactor, 0.5f);
    EXPECT_EQ(loaded.numlives, 2);
    EXPECT_TRUE(loaded.inlimbo);
    EXPECT_FLOAT_EQ(loaded.revivetime, 7000.125f);
    EXPECT_EQ(loaded.initialhealth, 80);
}

// A missing attribute overwrites the default instead of keeping it: health goes from 100 to 0 and
// numlives from 1 to 0. A field added to readState therefore resets to zero when older saves lack
// its attribute.
TEST_F(GameBodyTest, MissingAttributesReadAsZeroAndFalse)
{
    TiXmlElement custom("custom");
    GameBody loaded;
    loaded.readState(&custom);
    EXPECT_EQ(loaded.health, 0);
    EXPECT_EQ(loaded.numlives, 0);
    EXPECT_FALSE(loaded.showdamage);
    EXPECT_FLOAT_EQ(loaded.damagefactor, 0);
}

// ---- owner and children ----

TEST_F(GameBodyTest, SavedOwnerIsLinkedAgainThePlayerIncluded)
{
    GameBody spawner, other, player;
    spawner.autoid = 12;
    other.autoid = 13;
    player.autoid = 1;
    Body plainWithSameId;
    plainWithSameId.autoid = 13;
    // The plain Body comes before the GameBody with the same id, so the search has to go on past
    // it. The player is left out of the list and can be found only through game.player.
    game.bodies = {&plainWithSameId, &spawner, &other};
    game.player = &player;

    GameBody child;
    child.ownerid = 12;
    child.numalive = 0;
    child.resolveLinks();
    EXPECT_EQ(child.owner, &spawner);
    EXPECT_EQ(spawner.children, std::vector<GameBody*>{&child});
    EXPECT_EQ(spawner.numalive, 0) << "the count comes from the save game";

    child.resolveLinks();
    EXPECT_EQ(spawner.children.size(), 1u) << "linking twice lists the child once";

    child.ownerid = 13;
    // Relinking must remove the child from the old owner's list as well as add it to the new one,
    // or two owners would hold the same child.
    child.resolveLinks();
    EXPECT_EQ(child.owner, &other) << "a plain Body with that id is no owner";
    EXPECT_TRUE(spawner.children.empty()) << "the previous owner lets go";

    GameBody drone;
    drone.ownerid = 1;
    drone.resolveLinks();
    EXPECT_EQ(drone.owner, &player);
    EXPECT_EQ(player.children, std::vector<GameBody*>{&drone});

    drone.ownerid = 99;
    drone.resolveLinks();
    EXPECT_EQ(drone.owner, &player) << "an unknown id leaves the owner as it was";

    // Zero means no owner and clears the link, unlike an unknown id, which leaves it alone.
    drone.ownerid = 0;
    drone.resolveLinks();
    EXPECT_EQ(drone.owner, nullptr);
    EXPECT_TRUE(player.children.empty());
}

TEST_F(GameBodyTest, DeletingTheOwnerLeavesChildrenWithoutOne)
{
    GameBody* owner = new GameBody();
    GameBody first, second;
    owner->autoid = 5;
    game.bodies = {owner};
    first.ownerid = 5;
    second.ownerid = 5;
    first.resolveLinks();
    second.resolveLinks();
    ASSERT_EQ(owner->children.size(), 2u);

    // The game's list is emptied first so that it never points at the deleted owner.
    game.bodies.clear();
    delete owner;

    EXPECT_EQ(first.owner, nullptr);
    EXPECT_EQ(second.owner, nullptr);
    // Both can still die, save and go without touching the deleted owner.
    TiXmlElement custom("custom");
    first.writeState(&custom);
    // The id written follows the owner pointer, now null, and not the 5 the body was linked with.
    EXPECT_STREQ(custom.Attribute("ownerid"), "0");
    first.takedamage = true;
    // A final death normally updates the owner, so this checks that path with none left.
    first.takeDamage(500, 1);
    EXPECT_TRUE(first.cancleanup);
}

TEST_F(GameBodyTest, DeletingAChildTakesItOffItsOwner)
{
    GameBody owner;
    GameBody* first = new GameBody();
    GameBody* second = new GameBody();
    GameBody* grandchild = new GameBody();
    first->setOwner(&owner);
    second->setOwner(&owner);
    grandchild->setOwner(first);
    // Counts both children as alive, so that deleting one has to bring it down to 1.
    owner.numalive = 2;

    // Deleting a child takes it off the owner's list and count, and sets its own child free
    // without deleting it.
    delete first;

    EXPECT_EQ(owner.children, std::vector<GameBody*>{second});
    EXPECT_EQ(owner.numalive, 1);
    EXPECT_EQ(grandchild->owner, nullptr);

    // The owner may die for good afterwards and release the remaining child only.
    owner.takedamage = true;
    // Death on the last life clears the children's owner pointers but leaves numalive alone.
    owner.takeDamage(500, 1);
    EXPECT_EQ(second->owner, nullptr);
    // By now this body has no owner, so deleting it cannot lower the count checked below.
    delete second;
    delete grandchild;
    EXPECT_EQ(owner.numalive, 1) << "releasing children does not count them";
}

} // namespace
