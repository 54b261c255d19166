/*
 * Exercises a Player's cash, power-ups, death, drawing, firing and saves at two depths. The
 * PlayerTest fixture puts its own game, sound, HUD and clock behind the GameplaySingleton, calls
 * the player directly and reads the outcome from a shared log, the recorded requests and the
 * particle lists. Time there stands still until a test sets it, so limits can be checked to the
 * millisecond. PlayerInGameTest instead plays the running game for a span of time, so that a
 * revive passes through real level and save files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/app/GameResourceBundle.h"
#include "core/console/GameCommand.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/FireableWeapon.h"
#include "gameplay/weapons/WeaponMappings.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/sound/ISound.h"
#include "support/NullSound.h"
#include "support/NullRenderer.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"
#include "unit/GameRulesTestGame.h"

namespace {

// Sounds and HUD calls in one log, so "24 then 30 then the announcement" can be checked.
using EventLog = std::vector<std::string>;

// Logs the sounds played through playKeyAt; other calls fall through to NullSound and leave no
// trace in the log.
class LoggingSound : public NullSound {
public:
    explicit LoggingSound(EventLog* log) : log(log) {}
    int playKeyAt(int key, const Vector& pos, int loops) override
    {
        log->push_back("sound " + std::to_string(key));
        lastPos = pos;
        lastLoops = loops;
        return 0;
    }

    // Borrowed from the fixture and shared with the HUD and the fake weapons, which is what gives
    // the entries one common order.
    EventLog* log;
    Vector lastPos;
    // Starts at a value other than 0, so the later check for 0 passes only if a sound was really
    // played.
    int lastLoops = -99;
};

class LoggingHud : public GameHUD {
public:
    explicit LoggingHud(EventLog* log) : log(log) {}
    void showMessage(const std::string& text) override { log->push_back("message " + text); }
    // The position goes into the entry too: "announce 8 Upgraded to Level 3 : Swarm Upgraded"
    // fixes both place and text.
    void announce(int position, const std::string& text) override
    {
        log->push_back("announce " + std::to_string(position) + " " + text);
    }
    void showWeaponName(int slot) override { log->push_back("name " + std::to_string(slot)); }
    EventLog* log;
};

// A windowless Game that records the loads and level changes the revive asks for.
class ReviveGame : public Game {
public:
    ISound* getSound() override { return fakeSound; }
    // Nothing is loaded. pendingLoad stays set until the test clears it, which is how a test plays
    // out a load that has finished.
    void requestLoadGame(const std::string& name) override
    {
        loads.push_back(name);
        pendingLoad = true;
    }
    // pendingLevelChange is likewise left set, so to the player the request stays in hand for the
    // rest of the test.
    void requestLevelChange(const std::string& name, const std::string& spawnName) override
    {
        changes.emplace_back(name, spawnName);
        pendingLevelChange = true;
    }
    ISound* fakeSound = nullptr;
    std::vector<std::string> loads;
    std::vector<std::pair<std::string, std::string>> changes;
};

class FakeWeapon : public FireableWeapon {
public:
    explicit FakeWeapon(EventLog* log) : log(log) {}
    // Returns true without looking at ammo or aim, so a log entry means just that the player
    // passed the shot on.
    bool fire(Body*, const Vector&, const Vector&, float) override
    {
        log->push_back("fire");
        return true;
    }
    // The time is cut to whole milliseconds, giving entries such as "unfire 7000" that show which
    // clock value was passed.
    void unfire(float now) override { log->push_back("unfire " + std::to_string(static_cast<int>(now))); }
    EventLog* log;
};

// Records what the overlay draws, one line per call.
class OverlayRecorder : public NullRenderer {
public:
    void enableBlend(bool on) override { calls.push_back(on ? "blend on" : "blend off"); }
    void blendAdditive() override { calls.push_back("additive"); }
    void enableTexturing(bool on) override { calls.push_back(on ? "texturing on" : "texturing off"); }
    void colour4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a) override
    {
        calls.push_back("colour " + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "," +
                        std::to_string(a));
    }
    void bindTextureNoClamp(const std::string& path) override { calls.push_back("texture " + path); }
    // The two sizes are half extents. The ending " own" marks a call with beginEnd set.
    void drawCentredQuad(float cx, float cy, float z, float halfW, float halfH, bool beginEnd) override
    {
        calls.push_back("quad " + text(cx) + "," + text(cy) + "," + text(z) + " " + text(halfW) + "x" +
                        text(halfH) + (beginEnd ? " own" : ""));
    }
    void drawTiledBeam(const Vector& a, const Vector& b, float z, float halfWidth, float tileLength, bool beginEnd,
                       bool flip) override
    {
        calls.push_back("beam " + text(a.x) + "," + text(a.y) + " to " + text(b.x) + "," + text(b.y) + " z " +
                        text(z) + " w " + text(halfWidth) + " tile " + text(tileLength) + (beginEnd ? " own" : "") +
                        (flip ? " flipped" : ""));
    }
    // Rounds to thousandths first, so that a tiny remainder prints as 0 and not as an exponent. A
    // NaN would show up in the text as well, which the zero-length beam check relies on.
    static std::string text(float v)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", std::round(v * 1000.0f) / 1000.0f);
        return buffer;
    }
    std::vector<std::string> calls;
};

// A player of a windowless Game with the test's own clock, sound and HUD, and the shipped
// particle definitions so the effects made can be told apart by id.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearCommands();
        initWeaponMappings();
        // Drops what an earlier test left behind before instance() is asked for the one to fill
        // in.
        GameplaySingleton::destroy();
        GameplaySingleton* singleton = GameplaySingleton::instance();
        singleton->resources = new GameResourceBundle();
        // These pointers lead to members of the fixture, so TearDown has to destroy the singleton
        // while the members still exist.
        singleton->resources->game = &game;
        singleton->resources->player = &player;
        singleton->hud = &hud;
        game.fakeSound = &sound;
        {
            // The definitions are loaded by a relative path, so the game directory is made current
            // for this block alone.
            ScopedWorkingDir cwd(BX_GAME_DIR);
            particleManager.loadDefinitions("data/particles/particles.xml");
        }
        // Stops here if the definitions did not load; otherwise the effect counts further on would
        // fail with no hint of the cause.
        ASSERT_NE(particleManager.findDefinition("quadeffect"), nullptr);
        setTime(0);
        player.makeRectangleWhite(16, 16);
        // Mass and its inverse are set as a pair, 100 and 0.01. The revive tests expect exactly
        // these back, along with the x of 40.
        player.mass = 100.0f;
        player.invMass = 0.01f;
        player.setPosition(Vector(40, 60, 0));
        player.inventory.init();
    }

    void TearDown() override
    {
        // The player's list points at systems that the manager holds, so it is emptied before the
        // manager shuts down.
        player.releaseParticleSystems();
        particleManager.shutdown();
        GameplaySingleton::destroy();
        clearCommands();
        game.deleteSubsystems();
    }

    // Game time is now minus start. The start of 2000 is there to be noticed: code that took now
    // by itself would be 2000 ms off.
    void setTime(float ms)
    {
        BasicTimer& clock = GameplaySingleton::instance()->clock;
        clock.start = 2000.0f;
        clock.now = 2000.0f + ms;
    }

    // Runs a single think at that time, with none for the span skipped. A power-up must therefore
    // end by comparing times and not by counting thinks.
    void thinkAt(float ms)
    {
        setTime(ms);
        player.think(0.2f);
    }

    // Counts the manager's systems that still emit. One that was told to stop is left out even
    // while it is still in the list.
    static int liveSystems(const std::string& id)
    {
        int n = 0;
        for (ParticleSystem* system : particleManager.systems)
            n += system->params && system->params->id == id && system->emitting ? 1 : 0;
        return n;
    }

    // Counts what the player itself holds, emitting or not. Together with liveSystems it tells an
    // effect merely let go from one that was also stopped.
    int attached(const std::string& id) const
    {
        int n = 0;
        for (ParticleSystem* system : player.particleSystems)
            n += system->params && system->params->id == id ? 1 : 0;
        return n;
    }

    // Declared before the sound and the HUD, which take its address; members are built in this
    // order and destroyed in reverse.
    EventLog log;
    LoggingSound sound{&log};
    LoggingHud hud{&log};
    ReviveGame game;
    Player player;
};

TEST_F(PlayerTest, ConstructedAsTheControlledBody)
{
    Player fresh;
    EXPECT_EQ(fresh.type, "player");
    EXPECT_EQ(fresh.idname, "anarch");
    EXPECT_TRUE(fresh.thinks);
    EXPECT_EQ(fresh.bodyKind, 1);
    EXPECT_EQ(fresh.texture, "data/images/debugsmiley.tga");
    EXPECT_TRUE(fresh.takedamage);
    EXPECT_TRUE(fresh.sideFlags.has(kSidePlayer));
    EXPECT_TRUE(fresh.jumpAllowed);
    EXPECT_FALSE(fresh.dead);
    EXPECT_EQ(fresh.glowImage, "data/images/playerglow.png");
    // newInstance returns a raw pointer that the caller owns. The cast then checks that the copy
    // is a Player and not just some Body.
    std::unique_ptr<Body> copy(fresh.newInstance());
    EXPECT_NE(dynamic_cast<Player*>(copy.get()), nullptr);
    Player prototype("player");
    EXPECT_EQ(prototype.type, "player");
}

// ---- cash and the twelve upgrade steps ----

struct StepCase {
    // The key is a cash total and the other numbers are the state after the step, not increases.
    // The columns run swarm, armour, health.
    int key;
    int level;
    int swarm, armourLevel, healthLevel;
    int maxHealth, maxArmour;
    const char* message;
};

// Found by GoogleTest through the argument's namespace; without it a failing row would be printed
// as raw bytes.
void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << "cash " << c.key;
}

// Keep the rows in rising order of cash, as the search for the previous level stops at the first
// key that is not smaller. Health, armour and swarm steps take turns, so the row for 200 has had
// two of each.
const StepCase kSteps[] = {
    {50, 1, 1, 1, 2, 150, 100, "Upgraded to Level 1 : Max Health Increased"},
    {75, 2, 1, 2, 2, 150, 150, "Upgraded to Level 2 : Max Armour Increased"},
    {100, 3, 2, 2, 2, 150, 150, "Upgraded to Level 3 : Swarm Upgraded"},
    {150, 4, 2, 2, 3, 300, 150, "Upgraded to Level 4 : Max Health Increased"},
    {175, 5, 2, 3, 3, 300, 300, "Upgraded to Level 5 : Max Armour Increased"},
    {200, 6, 3, 3, 3, 300, 300, "Upgraded to Level 6 : Swarm Upgraded"},
    {250, 7, 3, 3, 4, 400, 300, "Upgraded to Level 7 : Max Health Increased"},
    {275, 8, 3, 4, 4, 400, 400, "Upgraded to Level 8 : Max Armour Increased"},
    {300, 9, 4, 4, 4, 400, 400, "Upgraded to Level 9 : Swarm Upgraded"},
    {350, 10, 4, 4, 5, 500, 400, "Upgraded to Level 10 : Max Health Increased"},
    {375, 11, 4, 5, 5, 500, 500, "Upgraded to Level 11 : Max Armour Increased"},
    {400, 12, 5, 5, 5, 500, 500, "Upgraded to Maximum Level 12 : Swarm Upgraded"},
};

class PlayerCashStepTest : public PlayerTest, public ::testing::WithParamInterface<StepCase> {};

// Cash collected one pickup at a time up to just below the step, then the pickup that reaches it.
TEST_P(PlayerCashStepTest, ReachingAStepRaisesTheMaximaAndIsAnnounced)
{
    const StepCase& c = GetParam();
    int previousLevel = 0;
    for (const StepCase& step : kSteps) {
        if (step.key >= c.key)
            break;
        previousLevel = step.level;
    }
    // One call brings the total to just below the step. For the key 150 it adds 149, crossing
    // three steps at once and leaving level 3; the pickup of 1 below then reaches level 4.
    if (c.key > 1)
        player.addCash(c.key - 1);
    EXPECT_EQ(player.properties.currentLevel, previousLevel);

    log.clear();
    player.addCash(1);
    // The whole log is compared, so both the order and the absence of further entries count: the
    // cash sound and message come before the upgrade's.
    EXPECT_EQ(log, (EventLog{"sound 24", "message Cash", "sound 30", "announce 8 " + std::string(c.message)}));
    EXPECT_EQ(sound.lastPos.x, player.renderpos.x);
    EXPECT_EQ(sound.lastLoops, 0);
    const PlayerProperties& p = player.properties;
    EXPECT_EQ(p.currentLevel, c.level);
    EXPECT_EQ(p.swarmLevel, c.swarm);
    EXPECT_EQ(p.armourLevel, c.armourLevel);
    EXPECT_EQ(p.healthLevel, c.healthLevel);
    EXPECT_EQ(p.maxHealth, c.maxHealth);
    EXPECT_EQ(p.maxArmour, c.maxArmour);
    // addCash clears the flag once it has announced the step, so the next pickup does not announce
    // it again.
    EXPECT_FALSE(p.upgradePending);

    // Health and armour pickups now stop at the new maxima.
    player.giveHealth(1000);
    // 1000 is more than the highest maximum of 500, so both values end exactly at their caps.
    player.giveArmour(1000);
    EXPECT_EQ(player.health, c.maxHealth);
    EXPECT_EQ(player.armour, c.maxArmour);

    // The next pickup that reaches no new step is only cash.
    log.clear();
    // Even an amount of 0 gives the cash sound and message, so these hang on the pickup and not on
    // a change of the total.
    player.addCash(0);
    EXPECT_EQ(log, (EventLog{"sound 24", "message Cash"}));
}

INSTANTIATE_TEST_SUITE_P(TwelveSteps, PlayerCashStepTest, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                             return "cash" + std::to_string(info.param.key);
                         });

// A negative amount (a console "give cash -100", a cash pickup an author gave "amount" -100)
// would step the upgrades back down under an "Upgraded to" announcement.
TEST_F(PlayerTest, CashTakenAwayChangesNothing)
{
    player.addCash(400);
    player.giveHealth(1000);
    log.clear();
    player.addCash(-100);
    // The streamed text is evaluated only on failure, when the log has an entry; front() on an
    // empty log would be undefined.
    EXPECT_TRUE(log.empty()) << log.front();
    const PlayerProperties& p = player.properties;
    EXPECT_EQ(p.cash, 400);
    EXPECT_EQ(p.currentLevel, 12);
    EXPECT_EQ(p.maxHealth, 500);
    EXPECT_EQ(player.health, 500);
}

TEST_F(PlayerTest, OnePickupCrossingSeveralStepsAnnouncesOnlyTheHighest)
{
    player.addCash(40);
    log.clear();
    // 40 and 80 make 120, past the steps at 50, 75 and 100. The maxima checked below show that the
    // two unannounced steps still took effect.
    player.addCash(80);
    EXPECT_EQ(log, (EventLog{"sound 24", "message Cash", "sound 30", "announce 8 Upgraded to Level 3 : Swarm Upgraded"}));
    EXPECT_EQ(player.properties.maxHealth, 150);
    EXPECT_EQ(player.properties.maxArmour, 150);
    EXPECT_EQ(player.properties.swarmLevel, 2);
}

// ---- power-ups by the game clock ----

struct QuadCase {
    const char* name;
    float first, second;
    float wantFactor;
};

void PrintTo(const QuadCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayerQuadTest : public PlayerTest, public ::testing::WithParamInterface<QuadCase> {};

TEST_P(PlayerQuadTest, SecondPickupKeepsTheStrongerFactorAndRestartsTheThirtySeconds)
{
    const QuadCase& c = GetParam();
    // The first pickup would end at 1000 + 30000 = 31000. The second, at 10000, moves the end to
    // 40000 and does not add to the time that was left.
    setTime(1000);
    player.giveQuadDamage(c.first);
    EXPECT_EQ(log, (EventLog{"sound 25", "message Quad Damage"}));
    EXPECT_EQ(attached("quadeffect"), 1);

    setTime(10000);
    player.giveQuadDamage(c.second);
    EXPECT_EQ(player.damagefactor, c.wantFactor);
    EXPECT_EQ(player.quadtime, 40000.0f);
    EXPECT_EQ(attached("quadeffect"), 1) << "one effect for both pickups";

    log.clear();
    thinkAt(31000);   // the first pickup's 30 s are over, the second's are not
    EXPECT_TRUE(player.hasquad);
    thinkAt(40000);   // not strictly past yet
    EXPECT_TRUE(player.hasquad);
    EXPECT_TRUE(log.empty());

    // One millisecond past the end: factor and end time go back to their resting values, and the
    // sound is logged a single time.
    thinkAt(40001);
    EXPECT_FALSE(player.hasquad);
    EXPECT_EQ(player.damagefactor, 1.0f);
    EXPECT_EQ(player.quadtime, 0.0f);
    EXPECT_EQ(log, (EventLog{"sound 27"}));
    EXPECT_EQ(attached("quadeffect"), 0);
    EXPECT_EQ(liveSystems("quadeffect"), 0) << "the effect was told to stop";
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerQuadTest,
                         ::testing::Values(QuadCase{"quad then megaquad", 4, 8, 8},
                                           QuadCase{"megaquad then quad", 8, 4, 8},
                                           QuadCase{"quad twice", 4, 4, 4}),
                         [](const ::testing::TestParamInfo<QuadCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // index is used here and the readable name goes through PrintTo.
                             return "case" + std::to_string(info.index);
                         });

TEST_F(PlayerTest, InvincibilityBlocksDamageForThirtySecondsAndEndsSilently)
{
    setTime(500);
    // The argument is the share of damage still taken. With 0, the hit of 80 below leaves health
    // at 100.
    player.giveInvincibility(0.0f);
    EXPECT_EQ(log, (EventLog{"sound 25", "message Invincibility"}));
    EXPECT_EQ(attached("invincibleeffect"), 1);

    setTime(20000);
    player.takeDamage(80, 1);
    EXPECT_EQ(player.health, 100);

    log.clear();
    // Taken at 500, it ends at 30500 and, like the quad, still holds at that very moment.
    thinkAt(30500);
    EXPECT_TRUE(player.hasinvinc);
    thinkAt(30501);
    EXPECT_FALSE(player.hasinvinc);
    EXPECT_EQ(player.damagetakenfactor, 1.0f);
    EXPECT_EQ(player.invinctime, 0.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(attached("invincibleeffect"), 0);

    // With the factor back at 1 the full 30 comes off the 100.
    player.takeDamage(30, 1);
    EXPECT_EQ(player.health, 70);
}

TEST_F(PlayerTest, PowerUpsEndEvenWhenTheirEffectIsGone)
{
    setTime(0);
    player.giveQuadDamage(4);
    // Both power-ups end at 30000, so the think at 30001 has to finish each of them with no effect
    // left to detach.
    player.giveInvincibility(0.5f);
    // A level unload deletes every live system; the player's list was emptied with it.
    player.releaseParticleSystems();
    particleManager.destroyAllSystems();
    thinkAt(30001);
    EXPECT_FALSE(player.hasquad);
    EXPECT_FALSE(player.hasinvinc);
    EXPECT_EQ(player.damagefactor, 1.0f);
}

// A quad or invincibility from an edited save (ending at 1e30) lasted for the rest of the
// game; it ends no later than one taken at the load.
TEST_F(PlayerTest, SavedPowerUpsEndNoLaterThanOnesJustTaken)
{
    // At a load time of 1000 the cap is 31000. The first two ends are huge yet finite floats;
    // 31500 is only 500 over and shows that the cap is exact.
    for (const char* end : {"1e30", "3e38", "31500"}) {
        SCOPED_TRACE(end);
        setTime(1000);
        TiXmlElement element("Player");
        // Writes a complete state first, and the attributes set afterwards replace its values.
        // Only the power-ups differ from a real save.
        player.writeState(&element);
        element.SetAttribute("hasquad", "true");
        element.SetAttribute("damagefactor", "4");
        element.SetAttribute("quadtime", end);
        element.SetAttribute("hasinvinc", "true");
        element.SetAttribute("damagetakenfactor", "0");
        element.SetAttribute("invinctime", end);
        player.readState(&element);
        EXPECT_LE(player.quadtime, 31000.0f);
        EXPECT_LE(player.invinctime, 31000.0f);
        // Still active shortly before the cap, so a time that is too late is shortened and the
        // power-up is not thrown away.
        thinkAt(30000);
        EXPECT_TRUE(player.hasquad);
        EXPECT_TRUE(player.hasinvinc);
        thinkAt(31001);
        EXPECT_FALSE(player.hasquad);
        EXPECT_FALSE(player.hasinvinc);
    }
    // One saved with time left keeps it.
    setTime(1000);
    TiXmlElement element("Player");
    player.writeState(&element);
    element.SetAttribute("hasquad", "true");
    // 12000 lies below the cap of 31000, so it must come through unchanged and not be stretched to
    // a full thirty seconds.
    element.SetAttribute("quadtime", "12000");
    player.readState(&element);
    EXPECT_FLOAT_EQ(player.quadtime, 12000.0f);
}

// ---- death and revival ----

TEST_F(PlayerTest, DeathStopsTheWeaponHidesAndFreezesThePlayer)
{
    auto* weapon = new FakeWeapon(&log);
    // The slot holds a raw pointer, so the weapon in it is deleted before the pointer is
    // overwritten. Slot 2 is the one in hand after init(), which is why the fake hears of the
    // death.
    delete player.inventory.weapons[2];
    player.inventory.weapons[2] = weapon;
    // Moving at the time of death, so that the zero velocity checked below has been set by dying.
    player.vel = Vector(50, 10, 0);
    setTime(7000);
    player.takeDamage(150, 1);

    EXPECT_TRUE(player.dead);
    EXPECT_TRUE(player.dying);
    EXPECT_TRUE(player.revivePending);
    EXPECT_FALSE(player.visible);
    EXPECT_FALSE(player.solid);
    EXPECT_FALSE(player.takedamage);
    EXPECT_EQ(player.mass, 0.0f);
    EXPECT_EQ(player.invMass, 0.0f);
    EXPECT_EQ(player.gravitymultiplier, 0.0f);
    EXPECT_TRUE(player.vel.isZero());
    // Death at 7000 plus the two seconds' wait.
    EXPECT_EQ(player.reviveTime, 9000.0f);
    EXPECT_EQ(log.front(), "unfire 7000");
    EXPECT_EQ(liveSystems("deathghost"), 1);
    // Never removed, never a life taken.
    EXPECT_FALSE(player.cancleanup);
    EXPECT_EQ(player.numlives, 1);

    // Dying again, or more hits, change nothing.
    log.clear();
    // If dying again started a new wait, the revive time would move from 9000 to 10000.
    setTime(8000);
    player.die();
    player.takeDamage(10, 1);
    EXPECT_EQ(player.reviveTime, 9000.0f);
    EXPECT_TRUE(log.empty());
}

// The first fields set up the game, the want fields say which way the revive goes. A load needs a
// level, a save name and the file on disk; with a level but no such save the level restarts, and
// without a level the player revives on the spot.
struct ReviveCase {
    const char* name;
    bool levelLoaded;
    std::string saveName;
    bool saveFileOnDisk;
    bool wantLoad;
    bool wantLevelChange;
    bool wantRevivedAtOnce;
};

void PrintTo(const ReviveCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayerReviveTest : public PlayerTest, public ::testing::WithParamInterface<ReviveCase> {};

TEST_P(PlayerReviveTest, TwoSecondsAfterDeathTheReviveStarts)
{
    const ReviveCase& c = GetParam();
    TempDir dir;
    // Saves are looked for in saves/ under the current directory, so the temporary one keeps real
    // saves out of the outcome.
    ScopedWorkingDir cwd(dir.path());
    if (c.saveFileOnDisk)
        writeFile(dir.file("saves/" + c.saveName + ".xml"), "<save version=\"1\" />");
    game.levelLoaded = c.levelLoaded;
    game.currentLevelName = c.levelLoaded ? "cave" : "";
    game.currentSpawnName = "eastledge";
    game.saveName = c.saveName;

    setTime(1000);
    player.die();
    log.clear();
    // Death at 1000 puts the revive at 3000. At exactly that time nothing has been asked or played
    // yet; one millisecond later it has.
    thinkAt(3000);
    EXPECT_TRUE(game.loads.empty());
    EXPECT_TRUE(game.changes.empty());
    EXPECT_TRUE(log.empty());

    thinkAt(3001);
    EXPECT_EQ(log, (EventLog{"sound 15"}));
    EXPECT_EQ(liveSystems("itemrespawn2"), 1);
    EXPECT_EQ(game.loads, c.wantLoad ? std::vector<std::string>{c.saveName} : std::vector<std::string>{});
    EXPECT_EQ(game.changes.size(), c.wantLevelChange ? 1u : 0u);
    if (c.wantLevelChange) {
        EXPECT_EQ(game.changes[0], (std::pair<std::string, std::string>("cave", "eastledge")));
    }
    // Asking for a load or a level change is not yet a revive: the player stays dead and pending
    // until that request is completed.
    EXPECT_EQ(player.dead, !c.wantRevivedAtOnce);
    EXPECT_EQ(player.revivePending, !c.wantRevivedAtOnce);

    if (!c.wantRevivedAtOnce) {
        // While the Game has the request in hand nothing more is asked.
        thinkAt(3201);
        EXPECT_EQ(game.loads.size() + game.changes.size(), 1u);
        if (c.wantLoad) {
            // The load ran and did not bring the player back (a broken save): the level
            // restarts instead of the load being asked again at every think.
            game.pendingLoad = false;
            thinkAt(3401);
            ASSERT_EQ(game.changes.size(), 1u);
            EXPECT_EQ(game.changes[0], (std::pair<std::string, std::string>("cave", "eastledge")));
            // The level change is still marked as pending, so the total stays at one load and one
            // change.
            thinkAt(3601);
            EXPECT_EQ(game.loads.size() + game.changes.size(), 2u);
        }
        // The load or the level start completes it (init after a load, respawnPlayer after a level start).
        player.finishRevive();
    }
    EXPECT_FALSE(player.dead);
    EXPECT_FALSE(player.dying);
    EXPECT_TRUE(player.visible);
    EXPECT_TRUE(player.solid);
    EXPECT_TRUE(player.takedamage);
    // Death set both mass values to 0, so they must have been remembered to come back as the pair
    // from SetUp.
    EXPECT_EQ(player.mass, 100.0f);
    EXPECT_EQ(player.invMass, 0.01f);
    EXPECT_EQ(player.gravitymultiplier, 1.0f);
    EXPECT_EQ(player.health, player.properties.maxHealth);
    // Finishing the revive does not move the player. In the game it is the load or the level start
    // that does the placing.
    EXPECT_FLOAT_EQ(player.pos.x, 40.0f);

    log.clear();
    thinkAt(5000);
    // The total is 0 for a revive in place, 1 for a level restart, and 2 where the load was
    // followed by a restart. A later think adds nothing.
    EXPECT_EQ(game.loads.size() + game.changes.size(), c.wantRevivedAtOnce ? 0u : (c.wantLoad ? 2u : 1u));
    EXPECT_TRUE(log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerReviveTest,
    ::testing::Values(ReviveCase{"a save on disk is reloaded", true, "slot1", true, true, false, false},
                      ReviveCase{"no save yet restarts the level", true, "", false, false, true, false},
                      ReviveCase{"a save name without its file restarts the level", true, "gone", false, false, true,
                                 false},
                      ReviveCase{"no level at all revives in place", false, "slot1", true, false, false, true}),
    [](const ::testing::TestParamInfo<ReviveCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(PlayerTest, InitAfterALoadCompletesOnlyAPendingRevive)
{
    // Health 40 under a maximum of 300 makes an unwanted revive visible, since reviving fills
    // health to the maximum.
    player.properties.maxHealth = 300;
    player.health = 40;
    player.init();
    EXPECT_EQ(player.health, 40) << "nothing pending: init leaves the player alone";

    setTime(0);
    player.die();
    player.init();
    EXPECT_FALSE(player.dead);
    EXPECT_EQ(player.health, 300);
}

// ---- overlay ----

struct RingCase {
    const char* name;
    bool invinc;
    bool quad;
    std::vector<std::string> want;
};

void PrintTo(const RingCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayerRingTest : public PlayerTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(PlayerRingTest, PowerUpRingsAroundThePlayer)
{
    const RingCase& c = GetParam();
    // The rings are expected at z 1.2, which is 0.2 above the player's 1. Red is taller than wide
    // and cyan wider than tall, so both can be told apart when drawn together.
    player.renderpos = Vector(10, 20, 1);
    // The flags are set directly and not through the give calls, so the drawing is checked without
    // sounds, effects or times.
    player.hasinvinc = c.invinc;
    player.hasquad = c.quad;
    OverlayRecorder recorder;
    player.drawOverlay(&recorder);
    EXPECT_EQ(recorder.calls, c.want);
}

// Expected once at the front even when both rings are drawn: the second ring changes only the
// colour and draws again.
const std::vector<std::string> kRingStart = {"blend on", "additive", "texturing on"};
const std::vector<std::string> kRedRing = {"colour 255,0,0,200", "texture data/particles/magneticpulse.png",
                                           "quad 10,20,1.2 18x24 own"};
const std::vector<std::string> kCyanRing = {"colour 0,255,255,200", "texture data/particles/magneticpulse.png",
                                            "quad 10,20,1.2 24x18 own"};

// Strings the lists together in the order given, which is also the drawing order the test demands.
std::vector<std::string> joined(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerRingTest,
                         ::testing::Values(RingCase{"no power-up draws nothing", false, false, {}},
                                           RingCase{"invincibility: red", true, false, joined({kRingStart, kRedRing})},
                                           RingCase{"quad: cyan", false, true, joined({kRingStart, kCyanRing})},
                                           RingCase{"both: red first", true, true,
                                                    joined({kRingStart, kRedRing, kCyanRing})}),
                         [](const ::testing::TestParamInfo<RingCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

TEST_F(PlayerTest, GrappleBeamRunsFromTheBodyEdgeToJustShortOfTheHook)
{
    player.renderpos = Vector(0, 0, 0);
    player.radius = 12.0f;
    OverlayRecorder recorder;
    // With radius 12 the beam starts 10 units along the line and ends 3 before the hook, so it
    // runs from 10 to 97. The last argument picks the colour, cyan for false and red for true.
    player.drawGrappleBeam(&recorder, Vector(100, 0, 0), false);
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"blend on", "additive", "texturing on", "colour 0,255,255,200",
                                        "texture data/particles/beam.tga",
                                        "beam 10,0 to 97,0 z 0.2 w 4 tile 64 own"}));
    // The stored point is the hook's own position, not the shortened end of the beam.
    EXPECT_FLOAT_EQ(player.grapplePoint.x, 100.0f);

    recorder.calls.clear();
    player.renderpos = Vector(10, 10, 0);
    player.drawGrappleBeam(&recorder, Vector(10, 60, 0), true);
    // Index 3 is the colour, after the three calls that set up blending and texturing.
    EXPECT_EQ(recorder.calls[3], "colour 255,0,0,200");
    EXPECT_EQ(recorder.calls.back(), "beam 10,20 to 10,57 z 0.2 w 4 tile 64 own");

    // A hook right on the player: a zero-length beam, no NaN.
    recorder.calls.clear();
    // The player stands at (10, 10) too, so the distance is 0 and there is no direction to divide
    // out. Both ends stay on that point.
    player.drawGrappleBeam(&recorder, Vector(10, 10, 0), true);
    EXPECT_EQ(recorder.calls.back(), "beam 10,10 to 10,10 z 0.2 w 4 tile 64 own");

    // Without a hook the overlay draws no beam even while grappling.
    recorder.calls.clear();
    player.grappling = true;
    player.drawOverlay(&recorder);
    EXPECT_TRUE(recorder.calls.empty());
}

// ---- firing through the inventory ----

TEST_F(PlayerTest, FireOnlyWhileFiringAndReleaseTheActiveWeapon)
{
    auto* weapon = new FakeWeapon(&log);
    delete player.inventory.weapons[2];
    player.inventory.weapons[2] = weapon;
    setTime(300);
    // isfiring is still false, so the weapon must not hear of this call.
    player.fire();
    EXPECT_TRUE(log.empty());
    player.isfiring = true;
    player.fire();
    player.releaseFire();
    EXPECT_EQ(log, (EventLog{"fire", "unfire 300"}));

    // An active slot without a weapon object: neither does anything.
    log.clear();
    delete player.inventory.weapons[4];
    // The entry is erased along with the object, so that the slot has no weapon to find and no
    // pointer to a deleted one.
    player.inventory.weapons.erase(4);
    player.inventory.activeSlot = 4;
    // The slot is owned and has ammo, and isfiring is still true from above. The missing object is
    // then the one reason for nothing to happen.
    player.inventory.giveWeapon(4);
    player.inventory.ammo[3] = 5;
    player.fire();
    player.releaseFire();
    EXPECT_TRUE(log.empty());
}

// ---- save games ----

TEST_F(PlayerTest, SaveRoundTripRestoresInventoryUpgradesAndBodyState)
{
    player.addCash(180);   // level 5: max health 300, max armour 300
    // 500 is cut to the maximum of 300, which is above a new player's 100. The loaded health
    // therefore also shows that the raised cap came back.
    player.giveHealth(500);
    player.giveArmour(20);
    player.inventory.giveWeapon(5);
    player.inventory.ammo[4] = 120;
    player.inventory.activeSlot = 5;
    setTime(100);
    player.giveQuadDamage(8);

    TempDir dir;
    const std::string path = dir.file("save.xml");
    {
        TiXmlDocument document;
        TiXmlElement element("Player");
        player.writeState(&element);
        // InsertEndChild puts a copy into the document, so the element may live on the stack,
        // unlike one given to LinkEndChild.
        document.InsertEndChild(element);
        ASSERT_TRUE(document.SaveFile(path));
    }
    // GameBody and the upgrades share "maxhealth" and "maxarmour": one attribute each, holding
    // the upgrade maximum, which is the player's real cap.
    const std::string text = readFile(path);
    EXPECT_NE(text.find("maxhealth=\"300\""), std::string::npos) << text;
    // Searches again from just behind the first match. A second attribute of that name would make
    // the file ambiguous.
    EXPECT_EQ(text.find("maxhealth=", text.find("maxhealth=") + 1), std::string::npos) << text;

    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(path));
    Player loaded;
    // SetUp prepares only the fixture's player, so the inventory of this one is initialised here
    // before the save is read into it.
    loaded.inventory.init();
    loaded.readState(document.RootElement());
    EXPECT_EQ(loaded.health, 300);
    EXPECT_EQ(loaded.armour, 20);
    EXPECT_TRUE(loaded.hasquad);
    EXPECT_EQ(loaded.damagefactor, 8.0f);
    // Taken at 100, so it ends at 30100. The clock still stands at 100 during the load, which
    // makes this the latest end the load allows.
    EXPECT_EQ(loaded.quadtime, 30100.0f);
    EXPECT_EQ(loaded.properties.cash, 180);
    EXPECT_EQ(loaded.properties.currentLevel, 5);
    EXPECT_EQ(loaded.properties.maxHealth, 300);
    EXPECT_EQ(loaded.properties.maxArmour, 300);
    EXPECT_EQ(loaded.inventory.owned, player.inventory.owned);
    EXPECT_EQ(loaded.inventory.ammo, player.inventory.ammo);
    EXPECT_EQ(loaded.inventory.activeSlot, 5);

    // Pickups cap the same before and after the round trip.
    player.giveHealth(1000);
    loaded.giveHealth(1000);
    player.giveArmour(1000);
    loaded.giveArmour(1000);
    EXPECT_EQ(loaded.health, player.health);
    EXPECT_EQ(loaded.armour, player.armour);
    // These are the body's own caps, kept apart from properties.maxHealth and maxArmour. Both
    // pairs have to agree after a load, or pickups would stop at different values.
    EXPECT_EQ(loaded.maxhealth, player.maxhealth);
    EXPECT_EQ(loaded.maxarmour, player.maxarmour);

    // And the next cash step after the load is reached from the loaded level, once.
    log.clear();
    // 180 and 20 make 200, the sixth step. Had the level not been loaded as 5, the log could still
    // end this way, so the level is checked separately above.
    loaded.addCash(20);
    EXPECT_EQ(log.back(), "announce 8 Upgraded to Level 6 : Swarm Upgraded");
}

// ---- death and revival in the running game ----

// The real game in a window with the real rules: the revive goes all the way through the
// Game's level restart or save-game load.
class PlayerInGameTest : public RunningGameTest {
protected:
    void SetUp() override
    {
        RunningGameTest::SetUp();
        // A failed ASSERT leaves only the function it stands in, so the base SetUp returns here
        // even when it failed, and the level must not be loaded then.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(gameInstance.loadLevel("cave", "eastledge"));
        ASSERT_TRUE(gameInstance.levelActive);
        play(200);
    }

    // Checks that everything death took away is back. Health is compared with the player's present
    // maximum, as that differs between the tests.
    void expectAlive()
    {
        EXPECT_FALSE(player->dead);
        EXPECT_FALSE(player->dying);
        EXPECT_FALSE(player->revivePending);
        EXPECT_TRUE(player->visible);
        EXPECT_TRUE(player->solid);
        EXPECT_TRUE(player->takedamage);
        EXPECT_FLOAT_EQ(player->mass, 100.0f);
        EXPECT_EQ(player->health, player->properties.maxHealth);
    }
};

TEST_F(PlayerInGameTest, DyingBeforeAnySaveRestartsTheLevelAtItsSpawnPoint)
{
    ASSERT_TRUE(gameInstance.saveName.empty());
    player->addCash(60);   // level 1: max health 150
    // Far from the spawn point near x 2440, so the position at the end shows that the player was
    // placed again.
    player->setPosition(Vector(600, 300, 0));
    player->takeDamage(500, DamageType::rocket);
    ASSERT_TRUE(player->dead);

    play(1500);
    EXPECT_TRUE(player->dead) << "revived before its two seconds";
    // 2700 ms in all: the two seconds of waiting and some time for the restart to run.
    play(1200);

    expectAlive();
    EXPECT_EQ(player->health, 150);
    EXPECT_EQ(gameInstance.currentLevelName, "cave");
    EXPECT_TRUE(gameInstance.levelActive);
    EXPECT_NEAR(player->pos.x, 2440.0f, 2.0f);
    EXPECT_NEAR(player->pos.y, 259.0f, 30.0f);
    EXPECT_EQ(player->properties.cash, 60) << "a restart keeps what the player had";
    // This is the path an empty save name would give, so the restart must not have written or used
    // a save.
    EXPECT_FALSE(fileExists("saves/.xml"));
}

TEST_F(PlayerInGameTest, DyingAfterASaveReloadsIt)
{
    run("savegame checkpoint");
    play(100);
    ASSERT_TRUE(fileExists("saves/checkpoint.xml"));
    // A copy of the position, since the player is moved before it is compared.
    const Vector saved = player->pos;

    // Gained after the save, and it tells the two ways of reviving apart: a restart keeps the 60,
    // a reload brings back 0.
    player->addCash(60);
    player->setPosition(Vector(600, 300, 0));
    play(100);
    player->takeDamage(500, DamageType::rocket);
    ASSERT_TRUE(player->dead);
    play(2700);

    expectAlive();
    EXPECT_EQ(gameInstance.saveName, "checkpoint");
    EXPECT_EQ(player->properties.cash, 0) << "the save's state came back";
    EXPECT_EQ(player->health, 100);
    EXPECT_NEAR(player->pos.x, saved.x, 2.0f);
    EXPECT_NEAR(player->pos.y, saved.y, 30.0f);
}

// The level file was edited into a broken one (or taken away) while it was played: the
// restart fails, and the player lay dead for good.
TEST_F(PlayerInGameTest, DyingWhenTheLevelCannotBeReadAgainComesBackWhereHeFell)
{
    // Both rounds share one game, so the second begins by loading the level again, for which the
    // first has to put the file back.
    for (const bool withSave : {false, true}) {
        SCOPED_TRACE(withSave ? "with a save of the level" : "before any save");
        ASSERT_TRUE(gameInstance.loadLevel("cave", "eastledge"));
        if (withSave) {
            run("savegame broken");
            play(100);
            ASSERT_TRUE(fileExists("saves/broken.xml"));
        }
        const std::string level = readFile("maps/cave.xml");
        // Half of the text leaves the XML elements unclosed, so reading it fails although the file
        // exists.
        writeFile("maps/cave.xml", level.substr(0, level.size() / 2));
        player->setPosition(Vector(600, 300, 0));
        player->takeDamage(500, DamageType::rocket);
        ASSERT_TRUE(player->dead);
        {
            StdoutCapture quiet;
            // Plays in steps of 100 ms and stops as soon as the player lives, for at most 4000 ms.
            // The position is then read before he can get far from where he came back.
            for (float t = 0; t < 4000 && player->dead; t += 100)
                play(100);
        }
        expectAlive();
        EXPECT_TRUE(gameInstance.levelActive);
        EXPECT_EQ(gameInstance.currentLevelName, "cave");
        // Near the 600 where he died and not at the spawn point: the old level goes on, with the
        // player revived in it.
        EXPECT_NEAR(player->pos.x, 600.0f, 20.0f);
        writeFile("maps/cave.xml", level);
    }
}

TEST_F(PlayerInGameTest, PowerUpRingsAreDrawnAroundThePlayer)
{
    play(3000);   // the chase camera settles on the player
    run("screenshot");
    // The command needs a frame to be drawn before the picture exists. The files are numbered from
    // 0000 in the order taken.
    frame();
    ASSERT_TRUE(fileExists("screenshots/screenshot0000.png"));
    run("give invincibility");
    run("give quad");
    play(200);
    run("screenshot");
    frame();
    ASSERT_TRUE(fileExists("screenshots/screenshot0001.png"));
    // Copies both pictures to the directory named in the variable, for looking at them by eye.
    // Without the variable nothing is copied and the checks are the same.
    if (const char* keep = std::getenv("BX_KEEP_SHOTS")) {
        writeFile(std::string(keep) + "/player_plain.png", readFile("screenshots/screenshot0000.png"));
        writeFile(std::string(keep) + "/player_rings.png", readFile("screenshots/screenshot0001.png"));
    }

    int w = 0, h = 0, w2 = 0, h2 = 0;
    std::vector<Rgba> plain, rings;
    ASSERT_TRUE(readTestImage("screenshots/screenshot0000.png", w, h, plain));
    ASSERT_TRUE(readTestImage("screenshots/screenshot0001.png", w2, h2, rings));
    // The centre is found in the first picture and used in the second, which works only if both
    // have the same size.
    ASSERT_EQ(w, w2);
    ASSERT_EQ(h, h2);

    // The smiley's yellow gives the player's place on the screen.
    long sumX = 0, sumY = 0, yellow = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba& p = plain[y * w + x];
            // Strong red and green with little blue is yellow; the mean position of such pixels
            // becomes the centre.
            if (p.r > 200 && p.g > 200 && p.b < 90) {
                sumX += x;
                sumY += y;
                ++yellow;
            }
        }
    }
    // Also guards the divisions below, which would otherwise divide by zero with no yellow pixel
    // found.
    ASSERT_GT(yellow, 10) << "the player is not on the screen";
    const int cx = static_cast<int>(sumX / yellow);
    const int cy = static_cast<int>(sumY / yellow);

    // Red (the invincibility ring, taller) and cyan (the quad ring, wider) around that place.
    auto count = [&](const std::vector<Rgba>& shot, bool red) {
        int n = 0;
        // Looks at a square of 80 by 80 pixels around the centre, cut off at the picture's edges
        // so that the index stays inside.
        for (int y = std::max(0, cy - 40); y < std::min(h, cy + 40); ++y) {
            for (int x = std::max(0, cx - 40); x < std::min(w, cx + 40); ++x) {
                const Rgba& p = shot[y * w + x];
                if (red ? (p.r > 150 && p.g < 110 && p.b < 110) : (p.g > 150 && p.b > 150 && p.r < 120))
                    ++n;
            }
        }
        return n;
    };
    // The picture without power-ups must hold almost none of either colour. Only then can the more
    // than 40 pixels found below be put down to the rings.
    EXPECT_LT(count(plain, true), 5);
    EXPECT_LT(count(plain, false), 5);
    EXPECT_GT(count(rings, true), 40) << "no red ring around " << cx << "," << cy;
    EXPECT_GT(count(rings, false), 40) << "no cyan ring around " << cx << "," << cy;
}

} // namespace
