/*
 * Takes gibs through their whole life: granted a place, thrown by spawnGibs(), bouncing, expiring,
 * saved and drawn. The installed DefaultGameplay holds the budget, and its gibsInUse counts the
 * places taken until think() finds a gib past its death time and gives its place back. Most tests
 * run without a window and move time by hand, either by setting the rules' clock with setTime() or
 * by stepping the world with frame(). The window fixture at the end works on the global
 * gameInstance instead, and so has to put back what it replaced.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/app/GameResourceBundle.h"
#include "core/console/GameVar.h"
#include "core/util/BasicTimer.h"
#include "core/world/TouchInfo.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/DefaultGameplay.h"
#include "gameplay/GameBody.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/Gib.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/fx/SimpleFadeOverlay.h"
#include "presentation/sound/ISound.h"
#include "support/NullSound.h"
#include "core/console/GameCommand.h"
#include "core/console/Console.h"
#include "presentation/render/Renderer.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"
#include "support/WindowlessGame.h"

namespace {

// A windowless Game with the real rules object as gib budget and step driver (not initialised:
// only its clock, budget and per-step think matter here), a recording sound and the shipped
// particle definitions.
class GibTest : public WindowlessGameTest {
protected:
    void SetUp() override
    {
        // A failed ASSERT in the base SetUp() only leaves that function, so the check that follows
        // is needed to stop here too, before anything half set up is used.
        WindowlessGameTest::SetUp();
        if (HasFatalFailure())
            return;
        gravityVar = getGameVar("gravity");
        maxGibs = getGameVar("maxgibs");
        // The rules' step updates their HUD, which needs its items.
        installRules();
        ASSERT_NE(particleManager.findDefinition("bloodtrail"), nullptr);
    }

    // Game time, as the rules' clock reads it.
    void setTime(float ms)
    {
        // The time is set relative to the clock's start, so a test can use plain figures such as
        // 5000 wherever the clock began. Nothing is stepped: bodies only notice when think() or
        // touch() is called.
        BasicTimer& clock = GameplaySingleton::instance()->clock;
        clock.now = clock.start + ms;
    }

    // The tick count has to move before updateTicks() reads it, and the world is stepped last so
    // that it works with the new time.
    void frame(float ms)
    {
        ticks += ms;
        game.updateTicks();
        game.updateWorld();
    }

    // The pointers are borrowed from the game and good only until a world step removes a gib, so
    // tests ask again after stepping. Gibs that were never added to the game, such as those on the
    // stack, do not appear.
    std::vector<Gib*> gibsInWorld()
    {
        std::vector<Gib*> gibs;
        for (Body* body : game.bodies)
            if (Gib* gib = dynamic_cast<Gib*>(body))
                gibs.push_back(gib);
        return gibs;
    }

    // The slab is 20 high and centred on y, so its top is at y + 10. Position and world corners
    // are settled before the bounds are calculated and the floor goes into the quad tree. Mass 0
    // marks it as level geometry, which the bounce sound depends on.
    Body* addFloor(float y)
    {
        Body* floor = new Body();
        floor->makeRectangleWhite(400, 20);
        floor->setPosition(Vector(0, y, 0));
        Body::updateWorldVertices(floor);
        floor->setLevelMass(0);
        floor->calculateBounds();
        game.addBody(floor, true);
        game.addActiveBody(floor);
        game.quadTree.insert(floor);
        return floor;
    }

    GameVar* gravityVar = nullptr;
    GameVar* maxGibs = nullptr;
};

TEST_F(GibTest, ThrownGibIsDebrisThatShotsPassThrough)
{
    Gib gib;
    EXPECT_EQ(gib.type, "gib");
    EXPECT_TRUE(gib.entity) << "saved with the level's entities";
    EXPECT_TRUE(gib.thinks);
    EXPECT_FALSE(gib.takedamage);
    EXPECT_TRUE(gib.hitFlags.has(kHitFlagShotsPass));
    EXPECT_FLOAT_EQ(gib.mass, 1);
    EXPECT_FLOAT_EQ(gib.invMass, 1);
    EXPECT_FLOAT_EQ(gib.restitution, 0.3f);
    EXPECT_TRUE(gib.textured);
    EXPECT_EQ(gib.texture, "data/images/gib.png");
    EXPECT_TRUE(gib.bHasGlow);
    // newInstance() has to make the derived type, not a plain body, and what it returns belongs to
    // the caller.
    Body* made = gib.newInstance();
    EXPECT_NE(dynamic_cast<Gib*>(made), nullptr);
    delete made;
}

// ---- throwing gibs ----

TEST_F(GibTest, BudgetWithOnePlaceLeftThrowsOneGibWithTrailAndRedFlash)
{
    // With a budget of 4 this leaves one place, which makes the number of gibs certain although
    // the number asked for is random.
    rules.gibsInUse = 3;
    setTime(2000);
    const Vector at(100, 50, 0);

    spawnGibs(100, 200, 8, 10, at);

    std::vector<Gib*> gibs = gibsInWorld();
    ASSERT_EQ(gibs.size(), 1u) << "whatever 2 to 5 was asked for, one place was left";
    EXPECT_EQ(rules.gibsInUse, 4);
    Gib* gib = gibs[0];
    EXPECT_FLOAT_EQ(gib->pos.x, 100);
    EXPECT_FLOAT_EQ(gib->pos.y, 50);
    ASSERT_EQ(gib->worldVertices.size(), 4u);
    // Corners 0 and 1 are the two ends of one side, so their x difference is the drawn size, from
    // 8 up to but not including 10. Corners 0 and 2 are opposite, so their average is the centre.
    const float side = gib->worldVertices[1].x - gib->worldVertices[0].x;
    EXPECT_GE(side, 8);
    EXPECT_LT(side, 10);
    EXPECT_NEAR((gib->worldVertices[0].x + gib->worldVertices[2].x) / 2, 100, 1e-3) << "corners where the gib is";
    EXPECT_NEAR((gib->worldVertices[0].y + gib->worldVertices[2].y) / 2, 50, 1e-3);
    const float speed = std::sqrt(gib->vel.x * gib->vel.x + gib->vel.y * gib->vel.y);
    // The speed is rebuilt from its two rounded components, so it may come out a shade under the
    // lower limit of 100.
    EXPECT_GE(speed, 100 - 1e-3);
    EXPECT_LT(speed, 200);
    EXPECT_FLOAT_EQ(gib->vel.z, 0);
    EXPECT_TRUE(gib->solid);
    EXPECT_FLOAT_EQ(gib->gravitymultiplier, 1);
    // The death time is a point on the rules' clock and not a countdown: thrown at 2000 with 3000
    // to live.
    EXPECT_FLOAT_EQ(gib->deathtime, 2000 + 3000);
    EXPECT_NE(std::find(game.activeBodies.begin(), game.activeBodies.end(), gib), game.activeBodies.end());
    EXPECT_NE(gib->quadTreeNode, nullptr);

    ASSERT_EQ(gib->particleSystems.size(), 1u);
    ParticleSystem* trail = gib->particleSystems[0];
    EXPECT_EQ(trail->params->id, "bloodtrail");
    EXPECT_FLOAT_EQ(trail->stopDelay, 3);
    EXPECT_FALSE(trail->cullable);
    EXPECT_FLOAT_EQ(trail->origin.z, 0.2f);

    SimpleFadeOverlay* flash = dynamic_cast<SimpleFadeOverlay*>(game.overlay);
    ASSERT_NE(flash, nullptr);
    EXPECT_FLOAT_EQ(flash->duration, 0.5f);
    EXPECT_EQ(flash->colour.toString(), RGBAColour(255, 10, 20, 150).toString());
    // The flash fades out just as it ends: alpha 150 falling at 300 a second for 0.5 seconds
    // reaches 0. Changing the duration, the starting alpha or the rate alone would break that.
    EXPECT_FLOAT_EQ(flash->colourVelocity.a, -300);
    EXPECT_TRUE(flash->additive);
    EXPECT_TRUE(flash->textured);
    EXPECT_EQ(flash->texture, "data/particles/cloud.png");
}

struct BudgetCase {
    const char* name;
    int maxgibs;
    int inUse;
    bool installRules;
    // The count expected after the call, which may differ from inUse because the rules pull a
    // count that is over the budget back down to it.
    int wantInUse;
};

// Lets a failed case print its name instead of its raw bytes. GoogleTest finds the function by its
// argument's type, so it has to stay in the same namespace as the struct.
void PrintTo(const BudgetCase& c, std::ostream* os)
{
    *os << c.name;
}

class GibBudgetTest : public GibTest, public ::testing::WithParamInterface<BudgetCase> {};

// With no place granted there must be no side effects either: no overlay, no trail, no body. When
// the budget drops to 2 with 5 in use the count becomes 2, and a negative budget acts as 0.
TEST_P(GibBudgetTest, NoPlaceLeftThrowsNothingAndDoesNotFlash)
{
    const BudgetCase& c = GetParam();
    maxGibs->setValue(std::to_string(c.maxgibs));
    rules.gibsInUse = c.inUse;
    // Without rules there is nobody to grant a place, so nothing is thrown although the variable
    // would allow 10.
    if (!c.installRules)
        GameplaySingleton::instance()->gameplay = nullptr;

    spawnGibs(100, 200, 8, 10, Vector(0, 0, 0));

    EXPECT_TRUE(gibsInWorld().empty());
    EXPECT_EQ(game.overlay, nullptr);
    EXPECT_TRUE(particleManager.systems.empty());
    EXPECT_EQ(rules.gibsInUse, c.wantInUse);
}

INSTANTIATE_TEST_SUITE_P(Budget, GibBudgetTest,
                         ::testing::Values(BudgetCase{"Full", 4, 4, true, 4},
                                           BudgetCase{"LoweredBelowLiveCount", 2, 5, true, 2},
                                           BudgetCase{"ZeroBudget", 0, 0, true, 0},
                                           BudgetCase{"NegativeBudget", -5, 0, true, 0},
                                           BudgetCase{"NoDefaultRules", 10, 0, false, 0}),
                         [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

struct GoryCase {
    const char* name;
    // The health the body should end up with; the damage dealt is worked out from it.
    int health;
    bool gibbable;
    bool showdamage;
    bool wantGibs;
};

void PrintTo(const GoryCase& c, std::ostream* os)
{
    *os << c.name;
}

class GibDeathTest : public GibTest, public ::testing::WithParamInterface<GoryCase> {};

TEST_P(GibDeathTest, OnlyAGibbableDeathBelowMinusTenThrowsGibs)
{
    const GoryCase& c = GetParam();
    // The budget is far above the 5 gibs one death can throw, so only the conditions under test
    // decide the outcome.
    maxGibs->setValue("100");
    GameBody body;
    body.takedamage = true;
    body.gibbable = c.gibbable;
    body.showdamage = c.showdamage;
    body.health = 100;
    body.setPosition(Vector(10, 10, 0));

    // The body starts at 100, so a wanted health of -11 takes 111 damage and -10 takes 110. These
    // two cases stand on either side of the limit.
    body.takeDamage(100 - c.health, DamageType::rocket);

    // All of the cases must really die; otherwise a body that survived would pass for one that
    // died without gibs.
    ASSERT_TRUE(body.dying);
    const size_t thrown = gibsInWorld().size();
    if (c.wantGibs) {
        EXPECT_GE(thrown, 2u);
        EXPECT_LE(thrown, 5u);
        EXPECT_EQ(rules.gibsInUse, static_cast<int>(thrown));
        EXPECT_NE(game.overlay, nullptr);
    } else {
        EXPECT_EQ(thrown, 0u);
        EXPECT_EQ(game.overlay, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Deaths, GibDeathTest,
                         ::testing::Values(GoryCase{"MinusElevenGibs", -11, true, true, true},
                                           GoryCase{"MinusTenDoesNot", -10, true, true, false},
                                           GoryCase{"NotGibbable", -50, false, true, false},
                                           GoryCase{"NoShowDamage", -50, true, false, false}),
                         [](const ::testing::TestParamInfo<GoryCase>& info) { return std::string(info.param.name); });

TEST_F(GibTest, AGibDyingLeavesNoGibsOfItsOwn)
{
    maxGibs->setValue("100");
    Gib* gib = new Gib();
    // At -50 an ordinary gibbable body would burst, so this shows that a gib's own death does not
    // start another round. The gib was never added to the game, so the test deletes it.
    gib->health = -50;
    gib->die();
    EXPECT_TRUE(gib->cancleanup);
    EXPECT_TRUE(gibsInWorld().empty());
    EXPECT_TRUE(particleManager.systems.empty());
    delete gib;
}

// A negative grant must not be added to the count. If -10 were, 14 places would seem free once the
// budget was back at 4.
TEST_F(GibTest, ANegativeBudgetThrowsNoneAndLeavesNoPlacesOverForLater)
{
    maxGibs->setValue("-10");
    spawnGibs(100, 200, 8, 10, Vector(0, 0, 0));
    EXPECT_TRUE(gibsInWorld().empty());

    // Back to a budget of 4: ten deaths throw no more than 4 gibs in all.
    maxGibs->setValue("4");
    // Ten calls ask for at least 20 gibs, so the budget is certain to be reached, and the calls
    // after that must add nothing.
    for (int i = 0; i < 10; ++i)
        spawnGibs(100, 200, 8, 10, Vector(0, 0, 0));
    EXPECT_EQ(gibsInWorld().size(), 4u);
    EXPECT_EQ(rules.gibsInUse, 4);
}

// ---- bouncing ----

struct TouchStep {
    // Milliseconds on the rules' clock. Steps must be listed in rising order, because one gib goes
    // through them all and remembers when it may next make a sound.
    float time;
    float vy;
    float otherMass;
    bool otherSolid;
    bool otherVisible;
    bool wantSound;
};

// A sound needs a solid, visible body of mass 0, a vertical speed above 8 in either direction, and
// more than 250 ms since the last sound. A silent touch does not restart the wait: after the one
// at 1100, the gib still rings at 1251. From 2000 on, the steps lie far enough from the last sound
// that silence can only come from the other conditions.
TEST_F(GibTest, BounceSoundOnlyOnLevelGeometryFastEnoughAndNotTooOften)
{
    const std::vector<TouchStep> steps = {
        {1000, -100, 0, true, true, true},    // lands on the floor
        {1100, 60, 0, true, true, false},     // within 250 ms: silent
        {1250, -50, 0, true, true, false},    // exactly 250 ms later: still silent
        {1251, -50, 0, true, true, true},     // just after: rings again
        {2000, 8, 0, true, true, false},      // sliding: vertical speed 8 is not enough
        {2100, -8.5f, 0, true, true, true},   // just above it is
        {3000, -100, 50, true, true, false},  // a moving body
        {3300, -100, 0, false, true, false},  // not solid
        {3600, -100, 0, true, false, false},  // not visible
        {3900, -100, 0, true, true, true},
    };
    Gib gib;
    // The sound is expected at the drawn position, so only renderpos is set and pos is left as it
    // was.
    gib.renderpos = Vector(3, 4, 0);
    size_t expected = 0;
    for (const TouchStep& s : steps) {
        Body other;
        other.mass = s.otherMass;
        other.solid = s.otherSolid;
        other.visible = s.otherVisible;
        setTime(s.time);
        gib.vel = Vector(0, s.vy, 0);
        gib.touch(&other, &gib, nullptr, 0.0f, nullptr);
        // The total is compared after each touch, so a failure names the very step that rang
        // wrongly or stayed silent.
        expected += s.wantSound ? 1 : 0;
        ASSERT_EQ(sound->plays.size(), expected) << "touch at " << s.time;
    }
    for (const RecordingSound::Play& play : sound->plays) {
        EXPECT_TRUE(play.key == 12 || play.key == 13) << play.key;
        EXPECT_EQ(play.loops, 0);
        EXPECT_FLOAT_EQ(play.pos.x, 3);
        EXPECT_FLOAT_EQ(play.pos.y, 4);
    }
}

// ---- expiry ----

TEST_F(GibTest, ExpiresAtFirstThinkStrictlyAfterItsDeathTimeAndGivesItsPlaceBack)
{
    // Starting from 3 leaves room to see the count fall by exactly one, and to see a second drop
    // if the place were given back twice.
    rules.gibsInUse = 3;
    Gib gib;
    gib.deathtime = 5000;
    setTime(5000);
    gib.think(0.2f);
    EXPECT_FALSE(gib.cancleanup);
    EXPECT_EQ(rules.gibsInUse, 3);

    setTime(5000.5f);
    gib.think(0.2f);
    EXPECT_TRUE(gib.cancleanup);
    EXPECT_EQ(rules.gibsInUse, 2);

    gib.think(0.2f);
    EXPECT_EQ(rules.gibsInUse, 2) << "one gib gives back one place, however often it thinks";

    // A gib restored from a save was never counted: the count stays at 0.
    rules.gibsInUse = 0;
    // The clock still stands at 5000.5, long past this death time of 100, so the gib expires at
    // once. Taking one from 0 would give -1 and hand later throws a place too many.
    Gib restored;
    restored.deathtime = 100;
    restored.think(0.2f);
    EXPECT_TRUE(restored.cancleanup);
    EXPECT_EQ(rules.gibsInUse, 0);
}

// A death time read from a save cannot be trusted to lie near the present, and taken as it is a
// huge one would keep the gib for ever. Whatever was saved, the gib has to go within one normal
// life of its first think.
TEST_F(GibTest, ASavedDeathTimeFarAheadStillEndsWithinAGibsLife)
{
    // "nan" and "inf" read as 0; the others are numbers far beyond any gib's life.
    for (const char* saved : {"nan", "inf", "1e30", "3.4e38", "99999999", "-1e30"}) {
        SCOPED_TRACE(saved);
        TiXmlElement custom("custom");
        custom.SetAttribute("deathtime", saved);
        Gib gib;
        gib.readState(&custom);
        const float loadedAt = 10000;
        float gone = -1;
        // The gib thinks every 200 ms, so it may go up to one step after its death time; that is
        // the 200 in the last check. The 60 second limit ends the loop for a gib that never goes,
        // leaving gone at -1 for the check to report.
        for (float t = loadedAt; t <= loadedAt + 60000 && gone < 0; t += 200) {
            setTime(t);
            gib.think(0.2f);
            if (gib.cancleanup)
                gone = t;
        }
        EXPECT_GE(gone, loadedAt) << "never went away";
        EXPECT_LE(gone, loadedAt + Gib::lifeMilliseconds + 200);
    }
}

TEST_F(GibTest, FallsBouncesOnTheFloorAndIsGoneAfterThreeSeconds)
{
    gravityVar->setValue("-100"); // the shipped value
    addFloor(-20);
    // Takes up the current tick count before the first frame, so that the setup is not counted as
    // elapsed time.
    game.updateTicks();
    maxGibs->setValue("10");
    int granted = 1;
    // The argument works both ways: it carries the number wanted in and the number granted out.
    // The gib is built by hand below, so its place has to be taken by hand too, for expiry to give
    // back.
    rules.reserveGibs(granted);
    ASSERT_EQ(granted, 1);

    // Thrown straight down, as spawnGibs throws its gibs, with no randomness in the way.
    Gib* gib = new Gib();
    gib->makeRectangleWhite(8, 8);
    gib->setPosition(Vector(0, 30, 0));
    Body::updateWorldVertices(gib);
    gib->calculateBounds();
    gib->vel = Vector(0, -100, 0);
    // The checks at the end compare the clock with a plain 3000, so they rely on it reading about
    // 0 here.
    gib->deathtime = gameTime() + 3000;
    game.spawnBody(gib);

    bool bounced = false;
    // Sixty frames of 25 ms make 1500 ms, half the gib's life, so the pointer is still good
    // throughout. After the second loop the gib has been removed and must not be touched.
    for (int i = 0; i < 60; ++i) {
        frame(25);
        // Gravity and the throw both point down, so an upward speed can only come from a bounce.
        bounced = bounced || gib->vel.y > 0;
        ASSERT_GT(gib->pos.y, -20) << "the floor holds it";
    }
    EXPECT_TRUE(bounced);
    // The floor is centred on -20 and 20 high, so its top is at -10, and the gib's centre rests
    // half its own height of 8 above that, at -6.
    EXPECT_NEAR(gib->pos.y, -10 + 4, 0.5) << "at rest on the floor's top";
    ASSERT_GE(sound->plays.size(), 1u) << "the landing rings";
    EXPECT_LT(sound->plays[0].time, 500);
    // Looks at the real gaps between sounds, which shows that the 250 ms wait also holds when the
    // touches come from the physics.
    for (size_t i = 1; i < sound->plays.size(); ++i)
        EXPECT_GT(sound->plays[i].time - sound->plays[i - 1].time, 250);
    for (const RecordingSound::Play& play : sound->plays)
        EXPECT_TRUE(play.key == 12 || play.key == 13) << play.key;
    const size_t soundsWhileBouncing = sound->plays.size();

    // At rest on the floor until its time is up, then removed by the world step.
    for (int i = 0; i < 200 && !gibsInWorld().empty(); ++i)
        frame(25);
    EXPECT_TRUE(gibsInWorld().empty());
    EXPECT_GT(gameTime(), 3000);
    // The allowance covers up to 200 ms until the next think and one frame of 25 ms for the
    // removal.
    EXPECT_LE(gameTime(), 3000 + 200 + 25);
    EXPECT_EQ(rules.gibsInUse, 0);
    EXPECT_EQ(sound->plays.size(), soundsWhileBouncing) << "resting on the floor is silent";
}

// ---- save state ----

TEST_F(GibTest, DeathTimeSurvivesASaveFileRoundTrip)
{
    Gib saved;
    // Fractions of .5 and .25 are exact in binary, so six decimals lose nothing and the values can
    // be compared as text.
    saved.deathtime = 7321.5f;
    saved.nextbouncesound = 6400.25f;
    saved.health = 33;
    saved.pos = Vector(5, 6, 0);

    TempDir dir;
    {
        TiXmlDocument doc;
        // The document owns the element once it is linked and deletes it at the end of this block,
        // so the checks below can only see what was read back from disk.
        TiXmlElement* custom = new TiXmlElement("custom");
        doc.LinkEndChild(custom);
        saved.writeState(custom);
        EXPECT_STREQ(custom->Attribute("deathtime"), "7321.500000");
        EXPECT_STREQ(custom->Attribute("nextbouncesound"), "6400.250000");
        ASSERT_TRUE(doc.SaveFile(dir.file("gib.xml")));
    }
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(dir.file("gib.xml")));
    int deathtimeAttributes = 0;
    for (const TiXmlAttribute* a = doc.RootElement()->FirstAttribute(); a; a = a->Next())
        deathtimeAttributes += std::string(a->Name()) == "deathtime" ? 1 : 0;
    EXPECT_EQ(deathtimeAttributes, 1);

    Gib loaded;
    loaded.readState(doc.RootElement());
    EXPECT_FLOAT_EQ(loaded.deathtime, 7321.5f);
    // Reads the value through the base class. If the derived class had a second member of the same
    // name, the two would differ here.
    EXPECT_FLOAT_EQ(static_cast<GameBody&>(loaded).deathtime, 7321.5f) << "one death time for both classes";
    EXPECT_FLOAT_EQ(loaded.nextbouncesound, 6400.25f);
    EXPECT_EQ(loaded.health, 33);
    EXPECT_FLOAT_EQ(loaded.pos.x, 5);

    // Saved again, the state is the same text.
    TiXmlElement again("custom");
    loaded.writeState(&again);
    for (const TiXmlAttribute* a = doc.RootElement()->FirstAttribute(); a; a = a->Next())
        EXPECT_STREQ(again.Attribute(a->Name()), a->Value()) << a->Name();
}

// ---- drawing ----

// The real gameInstance drawing thrown gibs into a real window, from a copy of the run directory.
class GibWindowTest : public ::testing::Test {
protected:
    // Order matters: the working directory changes before anything is loaded by relative path, the
    // variables are loaded before lookUpVariables(), and the window exists before its renderer is
    // handed out. Loading from a copy keeps the test's files apart from the real run directory.
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs a display (./test.sh starts Xvfb)";
        copyGameDir(dir.path());
        cwd.reset(new ScopedWorkingDir(dir.path()));
        clearCommands();
        clearGameVars();
        loadGameVars("data/gamevars.xml");
        window.reset(new RenderWindow(640, 480));
        ASSERT_TRUE(window->ok()) << window->error();
        // Kept for TearDown(). A non-null savedRenderer also tells it that SetUp() got as far as
        // the swap, since a failed ASSERT above leaves it null.
        savedRenderer = gameInstance.renderer;
        savedConsole = gameInstance.console;
        gameInstance.renderer = &window->renderer();
        gameInstance.console = new Console();
        particleManager.setRenderer(gameInstance.renderer);
        particleManager.loadDefinitions("data/particles/particles.xml");
        gameInstance.lookUpVariables();
        gameInstance.quadTree.build(Vector(0, 0, 0), 4096.0f, 2);

        GameplaySingleton::destroy();
        GameplaySingleton* singleton = GameplaySingleton::instance();
        singleton->resources = new GameResourceBundle();
        singleton->resources->game = &gameInstance;
        singleton->gameplay = &rules;
        // The rules are never initialised here, so the variable they take the budget from has to
        // be set by hand.
        rules.maxGibsVar = getGameVar("maxgibs");

        // Something to look at: the camera centres on this stand-in player, which draws nothing.
        player.visible = false;
        player.bodyKind = 1;
        player.makeRectangleWhite(16, 16);
        Body::updateWorldVertices(&player);
        player.calculateBounds();
        gameInstance.player = &player;
    }

    void TearDown() override
    {
        // The thrown gibs and the overlay go first, while the renderer they were drawn with is
        // still in place.
        gameInstance.unloadLevel();
        gameInstance.deleteOverlay();
        gameInstance.player = nullptr;
        if (savedRenderer) {
            gameInstance.renderer = savedRenderer;
            delete gameInstance.console;
            gameInstance.console = savedConsole;
        }
        // The particle manager has to let go of the renderer before the window that owns it is
        // destroyed.
        particleManager.setRenderer(nullptr);
        particleManager.shutdown();
        GameplaySingleton::destroy();
        // These pointers refer to game variables and outlive the test inside the global game. They
        // are cleared before clearGameVars() empties the registry, so that none is left pointing
        // at a removed variable.
        gameInstance.chasecam = gameInstance.gravity = gameInstance.frustumcull = nullptr;
        gameInstance.frustumcull2 = gameInstance.collideoutsidefrustum = gameInstance.drawgrid = nullptr;
        gameInstance.drawboundingspheres = gameInstance.drawboundingboxes = gameInstance.drawsky = nullptr;
        gameInstance.drawbloom = gameInstance.drawparticles = gameInstance.bodyinfo = nullptr;
        gameInstance.partcileinfo = gameInstance.drawspeed = gameInstance.debuginfo = nullptr;
        gameInstance.movierecord = nullptr;
        window.reset();
        cwd.reset();
        clearCommands();
        clearGameVars();
    }

    // Declared first and so destroyed last: the working directory has been put back and the window
    // closed by the time the temporary directory goes.
    TempDir dir;
    std::unique_ptr<ScopedWorkingDir> cwd;
    std::unique_ptr<RenderWindow> window;
    IRenderer* savedRenderer = nullptr;
    Console* savedConsole = nullptr;
    DefaultGameplay rules;
    Body player;
};

TEST_F(GibWindowTest, ThrownGibsShowTheirTextureWhereTheyAre)
{
    // Trails and bloom could add red pixels away from the gibs and spoil the count, and culling
    // could leave gibs out. The old values return when these objects go out of scope.
    ScopedGameVar particles("drawparticles", "0");
    ScopedGameVar cull("frustumcull", "0");
    ScopedGameVar bloom("drawbloom", "0");
    // Speed 0 and a fixed size keep every gib on the spot, right of the player.
    spawnGibs(0, 0, 40, 40, Vector(60, 0, 0));
    // A throw asks for 2 to 5 gibs, so 2 is the fewest that proves nothing was refused.
    ASSERT_GE(rules.gibsInUse, 2);

    gameInstance.renderer->beginFrame();
    gameInstance.renderScene();

    // The gib picture is a dark red chunk on a transparent ground: red pixels right of the centre.
    int red = 0, redRight = 0;
    // Looks at every second pixel in both directions, a quarter of the image, which is plenty for
    // gibs of this size.
    for (int y = 0; y < 480; y += 2) {
        for (int x = 0; x < 640; x += 2) {
            const Rgba p = window->pixel(x, y);
            if (p.r > 90 && p.g < 60 && p.b < 60) {
                ++red;
                // The window is 640 wide with the player at its centre, x = 320. The gibs are
                // centred 60 to the right and 40 wide, so their left edge, 40 away, stays clear of
                // the middle.
                redRight += x > 320 ? 1 : 0;
            }
        }
    }
    const std::string shot = dir.file("gibs.png");
    ASSERT_TRUE(window->saveScreenshot(shot));
    // The temporary directory goes away with the test, so a second copy is written when the
    // variable names a folder to keep it in.
    if (const char* keep = std::getenv("BX_KEEP_SCREENSHOTS"))
        window->saveScreenshot(std::string(keep) + "/gibs.png");
    // Also guards the next check, which would pass on an empty picture with 0 equal to 0.
    EXPECT_GT(red, 50) << "the gib texture is drawn";
    EXPECT_EQ(redRight, red) << "only where the gibs are";
}

} // namespace
