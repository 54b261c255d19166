#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/app/GameResourceBundle.h"
#include "core/console/CommandInterpreter.h"
#include "core/console/ConLine.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Inventory.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/FireableWeapon.h"
#include "gameplay/weapons/ChaingunWeapon.h"
#include "gameplay/weapons/GrappleWeapon.h"
#include "gameplay/weapons/GrenadeWeapon.h"
#include "gameplay/weapons/LightningWeapon.h"
#include "gameplay/weapons/PistolWeapon.h"
#include "gameplay/weapons/PlasmaWeapon.h"
#include "gameplay/weapons/RailgunWeapon.h"
#include "gameplay/weapons/RocketWeapon.h"
#include "gameplay/weapons/ShotgunWeapon.h"
#include "gameplay/weapons/SwarmWeapon.h"
#include "gameplay/weapons/WeaponDefinitions.h"
#include "gameplay/weapons/WeaponMappings.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/sound/ISound.h"
#include "support/NullSound.h"
#include "support/TestFiles.h"

namespace {

// One log for sounds, HUD calls and weapon calls, so their order can be checked too.
using EventLog = std::vector<std::string>;

class LoggingSound : public NullSound {
public:
    explicit LoggingSound(EventLog* log) : log(log) {}
    // Only the key goes into the log, so expectations read "sound 9" for a switch, "sound 10" for
    // the empty click and "sound 26" for the quad shot.
    int playKeyAt(int key, const Vector& pos, int loops) override
    {
        log->push_back("sound " + std::to_string(key));
        positions.push_back(pos);
        return 0;
    }

    EventLog* log;
    std::vector<Vector> positions;
};

// Turns the HUD calls into log lines. The base versions are not called, so a test needs nothing
// drawn and sees only what was asked of the HUD.
class LoggingHud : public GameHUD {
public:
    explicit LoggingHud(EventLog* log) : log(log) {}
    void showMessage(const std::string& text) override { log->push_back("message " + text); }
    void announce(int position, const std::string& text) override
    {
        log->push_back("announce " + std::to_string(position) + " " + text);
    }
    void showWeaponName(int slot) override { log->push_back("name " + std::to_string(slot)); }
    void setUpgradeScreenVisible(bool shown) override { log->push_back(shown ? "upgrades on" : "upgrades off"); }
    EventLog* log;
};

// Lets a test choose the sound system. The pointer is null until SetUp sets it, and the game does
// not own what it points to.
class SoundGame : public Game {
public:
    ISound* getSound() override { return fakeSound; }
    ISound* fakeSound = nullptr;
};

// A weapon kind of the test's own: fires while `ready`, and logs what the inventory asks of it.
class FakeWeapon : public FireableWeapon {
public:
    FakeWeapon(const std::string& name, EventLog* log) : name(name), log(log) {}
    bool fire(Body*, const Vector&, const Vector&, float now) override
    {
        // A shot refused here leaves no log line and returns false. The inventory takes that as no
        // shot at all: it must neither use ammunition nor touch its click timer.
        if (!ready)
            return false;
        log->push_back("fire " + name);
        return true;
    }
    void unfire(float) override { log->push_back("unfire " + name); }
    // This call and applyDefinition are counted instead of logged, so a test can check how often
    // init reached a weapon without those calls mixing into its event list.
    void resetDelay() override { ++resets; }
    void applyDefinition() override { ++definitionsApplied; }
    // The inventory asks the weapon for the new count instead of subtracting itself. With perShot
    // 3 a count of 10 becomes 7.
    int ammoAfterShot(int count) override { return count - perShot; }

    std::string name;
    EventLog* log;
    bool ready = true;
    int perShot = 1;
    int resets = 0;
    int definitionsApplied = 0;
};

// An inventory owned by a player of a windowless Game, with the HUD, the sound and the weapon
// tables the inventory talks to. Weapons are put into slots by the tests themselves.
class InventoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearCommands();
        initWeaponMappings();
        // Any singleton left from an earlier test is destroyed first, so instance() below makes a
        // new one with default state.
        GameplaySingleton::destroy();
        GameplaySingleton* singleton = GameplaySingleton::instance();
        singleton->resources = new GameResourceBundle();
        singleton->resources->game = &game;
        singleton->resources->player = &player;
        singleton->hud = &hud;
        game.fakeSound = &sound;
        // The clock belongs to the singleton, so it can be set only once the singleton exists, and
        // it is set before init so that the inventory starts at level time 0.
        setTime(0);
        inventory().init();
        inventory().owner = &player;
        // Setting up may already have produced lines; tests start from an empty log.
        log.clear();
    }

    void TearDown() override
    {
        particleManager.shutdown();
        // The singleton holds addresses of the fixture's game, player and hud. It is destroyed
        // here, while those members are still alive.
        GameplaySingleton::destroy();
        clearCommands();
        game.deleteSubsystems();
    }

    void setTime(float ms)
    {
        BasicTimer& clock = GameplaySingleton::instance()->clock;
        // The level time is now minus start. A start of 500 keeps the two apart, so code reading
        // the raw clock would be half a second off: setTime(2400) gives now 2900.
        clock.start = 500.0f;
        clock.now = 500.0f + ms;
    }

    Inventory& inventory() { return player.inventory; }

    FakeWeapon* putWeapon(int slot, const std::string& name)
    {
        // The slot map holds raw pointers, so the weapon being replaced is deleted before its
        // pointer is overwritten. For a slot with no entry the lookup yields null, and deleting
        // null does nothing. The returned pointer is only for looking and is good while the slot
        // keeps it.
        auto* weapon = new FakeWeapon(name, &log);
        delete inventory().weapons[slot];
        inventory().weapons[slot] = weapon;
        return weapon;
    }

    void fireSlot(int slot, float now)
    {
        // Inventory gets the time as an argument but other code reads the clock, so both are set
        // to the same moment.
        setTime(now);
        inventory().fire(&player, player.pos, Vector(1, 0, 0), now, slot);
    }

    EventLog log;
    LoggingSound sound{&log};
    LoggingHud hud{&log};
    SoundGame game;
    Player player;
};

// ---- what every level start sets up ----

TEST_F(InventoryTest, FreshPlayerOwnsHookPistolAndSwarmWithUnlimitedAmmoOnThePistol)
{
    // A second inventory that has no owner and has not been through SetUp, so the values before
    // and after its first init can both be seen.
    Inventory fresh;
    EXPECT_EQ(fresh.activeSlot, 2);
    EXPECT_EQ(fresh.pendingSlot, -1);
    fresh.init();

    // Keys are slots here: 1 the hook, 2 the pistol, 10 the swarm. In the ammo table below, keys
    // are types, so the pistol's entry is 1 and the swarm's is 9; -1 means unlimited.
    EXPECT_EQ(fresh.owned, (std::map<int, int>{{1, 1}, {2, 1}, {10, 1}}));
    EXPECT_EQ(fresh.ammo, (std::map<int, int>{{0, -1}, {1, -1}, {9, -1}}));
    EXPECT_EQ(fresh.maxAmmo,
              (std::map<int, int>{{0, -1}, {1, -1}, {2, 300}, {3, 50}, {4, 300}, {5, 50}, {6, 50}, {7, 50},
                                  {8, 300}, {9, -1}}));
    // The swarm is rated 0, below the hook, so it is the last choice when an empty weapon gives
    // way, although its slot number is the highest of the ten.
    EXPECT_EQ(fresh.ratings,
              (std::map<int, int>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 0}}));
    // Ten types for slots 1 to 10. Slot 11 is in range but has no type, which the firing code has
    // to treat separately.
    EXPECT_EQ(fresh.ammoTypes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(fresh.activeSlot, 2);
    // One weapon of its kind per slot; the magnetic gun's slot has none.
    EXPECT_EQ(fresh.weapons.size(), 10u);
    EXPECT_NE(dynamic_cast<GrappleWeapon*>(fresh.weaponAt(1)), nullptr);
    EXPECT_NE(dynamic_cast<PistolWeapon*>(fresh.weaponAt(2)), nullptr);
    EXPECT_NE(dynamic_cast<PlasmaWeapon*>(fresh.weaponAt(3)), nullptr);
    EXPECT_NE(dynamic_cast<ShotgunWeapon*>(fresh.weaponAt(4)), nullptr);
    EXPECT_NE(dynamic_cast<ChaingunWeapon*>(fresh.weaponAt(5)), nullptr);
    EXPECT_NE(dynamic_cast<GrenadeWeapon*>(fresh.weaponAt(6)), nullptr);
    EXPECT_NE(dynamic_cast<RocketWeapon*>(fresh.weaponAt(7)), nullptr);
    EXPECT_NE(dynamic_cast<RailgunWeapon*>(fresh.weaponAt(8)), nullptr);
    EXPECT_NE(dynamic_cast<LightningWeapon*>(fresh.weaponAt(9)), nullptr);
    EXPECT_NE(dynamic_cast<SwarmWeapon*>(fresh.weaponAt(10)), nullptr);
    EXPECT_EQ(fresh.weaponAt(11), nullptr);
    EXPECT_EQ(createSlotWeapon(11), nullptr);
    // The shipped definitions reach the weapons that take them.
    EXPECT_EQ(fresh.weaponAt(2)->delay, weaponDefinitions.pistol.delay);
    EXPECT_EQ(fresh.weaponAt(8)->damage, weaponDefinitions.railgun.damage);
}

TEST_F(InventoryTest, InitRegistersTheSevenCommandsOnceAndKeepsTheFirstRegistration)
{
    const std::map<std::string, std::string> expected = {
        {"giveall", "give all weaps and ammo"},  {"give", "give named items"},
        {"useitem", "use a weapon/item"},        {"upgrade", "upgrade cheat"},
        {"reloadweapondefs", "reload weapon defs"}, {"+showupgrades", "show upgrades screen"},
        {"-showupgrades", "hide upgrades screen"}};
    // The fixture's init has already registered the commands, so the test only looks them up.
    for (const auto& entry : expected) {
        GameCommand* command = findCommand(entry.first);
        ASSERT_NE(command, nullptr) << entry.first;
        EXPECT_EQ(command->description, entry.second);
    }
    GameCommand* before = findCommand("give");
    inventory().init();
    // The same pointer after a second init shows that the command was not replaced. The size check
    // then rules out duplicates and extra entries; it works because SetUp emptied the registry.
    EXPECT_EQ(findCommand("give"), before);
    EXPECT_EQ(commandRegistry.size(), expected.size());
}

TEST_F(InventoryTest, LevelStartKeepsPickedUpWeaponsAndAmmoAndResetsTheBaseOnes)
{
    // Both weapons replace the ones made by SetUp's init. Their counters start at 0, so the value
    // 1 further down comes from the one init call in this test.
    FakeWeapon* shotgun = putWeapon(4, "shotgun");
    FakeWeapon* chaingun = putWeapon(5, "chaingun");
    inventory().giveWeapon(4);
    inventory().ammo[3] = 17;
    inventory().ammo[1] = 3;       // the pistol's unlimited ammunition came back finite from a save
    inventory().owned[2] = 0;      // and the pistol was lost
    inventory().maxAmmo[3] = 7;    // a table entry some code bent
    inventory().ratings[4] = 99;

    inventory().init();

    EXPECT_EQ(inventory().owned[4], 1);
    EXPECT_EQ(inventory().ammo[3], 17);
    EXPECT_EQ(inventory().owned[2], 1);
    EXPECT_EQ(inventory().ammo[1], -1);
    // The maximum and rating tables are written anew at each init, unlike the picked-up weapons
    // and ammunition, so a changed entry lasts no longer than to the next level start.
    EXPECT_EQ(inventory().maxAmmo[3], 50);
    EXPECT_EQ(inventory().ratings[4], 4);
    // Weapons already there are kept (not made again), their delay reset and definitions applied.
    EXPECT_EQ(inventory().weapons.size(), 10u);
    EXPECT_EQ(inventory().weapons[4], shotgun);
    EXPECT_EQ(shotgun->resets, 1);
    EXPECT_EQ(chaingun->resets, 1);
    EXPECT_EQ(shotgun->definitionsApplied, 1);
}

// ---- firing and the empty-weapon switch ----

TEST_F(InventoryTest, LastShellFiresThenClicksAndTheSwitchComesEightHundredMsLater)
{
    putWeapon(4, "shotgun");
    inventory().giveWeapon(4);
    // Slot 4 uses ammunition type 3, so this gives the shotgun exactly one shot.
    inventory().ammo[3] = 1;
    inventory().selectWeapon(4);
    log.clear();

    fireSlot(4, 1000);
    EXPECT_EQ(log, (EventLog{"fire shotgun"}));
    EXPECT_EQ(inventory().getAmmo(3), 0);
    // A shot also sets the click timer, 500 ms ahead: 1000 + 500. The empty gun therefore does not
    // click right on top of its last shot.
    EXPECT_EQ(inventory().nextNoAmmoSound, 1500.0f);
    EXPECT_EQ(inventory().pendingSwitchTime, 0.0f);

    // Fire held on the empty gun: it is let go of once, as the switch is scheduled, and clicks
    // at most every 500 ms.
    log.clear();
    // The first empty shot at 1600 clicks, releases the weapon and schedules the switch for 1600 +
    // 800 = 2400. Later calls add clicks but neither release again nor push the switch back.
    // Clicks at least 500 ms apart fit three times into 1600 to 2800.
    for (float t = 1600; t <= 2800; t += 100)
        fireSlot(4, t);
    EXPECT_EQ(log, (EventLog{"unfire shotgun", "sound 10", "sound 10", "sound 10"}));
    EXPECT_EQ(inventory().pendingSlot, 2);
    EXPECT_EQ(inventory().pendingSwitchTime, 2400.0f);
    EXPECT_EQ(inventory().activeSlot, 4);

    // The player's think carries it out once its time has passed.
    log.clear();
    // At exactly 2400 nothing happens yet; the time has to be past the scheduled one, so the
    // switch comes at 2401. Firing does not carry it out, since slot 4 was still active at 2800.
    setTime(2400);
    player.think(0.025f);
    EXPECT_EQ(inventory().activeSlot, 4);
    setTime(2401);
    player.think(0.025f);
    EXPECT_EQ(inventory().activeSlot, 2);
    EXPECT_EQ(inventory().pendingSwitchTime, 0.0f);
    EXPECT_EQ(inventory().pendingSlot, -1);
    EXPECT_EQ(log, (EventLog{"unfire shotgun", "name 2", "sound 9"}));
}

TEST_F(InventoryTest, AmmunitionPickedUpBeforeTheEmptySwitchKeepsTheWeaponInHand)
{
    putWeapon(4, "shotgun");
    inventory().giveWeapon(4);
    inventory().ammo[3] = 0;
    inventory().selectWeapon(4);
    fireSlot(4, 1000);
    // The weapon is empty from the start, so the first attempt at 1000 schedules the switch for
    // 1800.
    EXPECT_EQ(inventory().pendingSwitchTime, 1800.0f);

    // At 1801 the switch is due, but the shotgun is loaded again. The think then drops the plan:
    // both pending fields go back to their resting values and slot 4 stays in hand.
    inventory().addAmmo(3, 10);
    setTime(1801);
    player.think(0.025f);
    EXPECT_EQ(inventory().activeSlot, 4);
    EXPECT_EQ(inventory().pendingSwitchTime, 0.0f);
    EXPECT_EQ(inventory().pendingSlot, -1);
}

struct BestWeaponCase {
    const char* name;
    // Keyed by slot, while extraAmmo is keyed by type. The pair {5, 1} with {4, 30} describes one
    // weapon, the chaingun in slot 5 with 30 rounds.
    std::map<int, int> extraOwned;
    std::map<int, int> extraAmmo;
    int wantBest;
};

// GoogleTest calls this to describe the parameter of a failing case; without it the struct would
// be printed as raw bytes.
void PrintTo(const BestWeaponCase& c, std::ostream* os)
{
    *os << c.name;
}

class InventoryBestWeaponTest : public InventoryTest, public ::testing::WithParamInterface<BestWeaponCase> {};

TEST_P(InventoryBestWeaponTest, EmptyWeaponGivesWayToTheHighestLoadedOwnedSlot)
{
    const BestWeaponCase& c = GetParam();
    putWeapon(7, "rocketlauncher");
    inventory().giveWeapon(7);
    // The rocket launcher in slot 7 uses type 6. Emptying it makes the next shot look for another
    // weapon, and the chosen slot can be read right away, before any switch.
    inventory().ammo[6] = 0;
    for (const auto& entry : c.extraOwned)
        inventory().owned[entry.first] = entry.second;
    for (const auto& entry : c.extraAmmo)
        inventory().ammo[entry.first] = entry.second;

    fireSlot(7, 100);
    EXPECT_EQ(inventory().pendingSlot, c.wantBest);
}

// The choice goes by rating among weapons that are owned and have ammunition. With chaingun and
// plasma gun both loaded, 5 beats 3. Without the pistol the hook and the swarm are left, rated 1
// and 0, so slot 1 wins. The tests are named by index because GoogleTest does not accept the
// spaces in the case texts.
INSTANTIATE_TEST_SUITE_P(
    Cases, InventoryBestWeaponTest,
    ::testing::Values(BestWeaponCase{"only the base weapons: the pistol", {}, {}, 2},
                      BestWeaponCase{"loaded chaingun and plasma gun", {{5, 1}, {3, 1}}, {{4, 30}, {2, 10}}, 5},
                      BestWeaponCase{"lightning gun outranks everything", {{9, 1}, {8, 1}}, {{8, 1}, {7, 5}}, 9},
                      BestWeaponCase{"ammo without the weapon does not count", {}, {{8, 40}}, 2},
                      BestWeaponCase{"an owned weapon with no ammo does not count", {{8, 1}}, {{7, 0}}, 2},
                      BestWeaponCase{"unlimited ammo counts as loaded", {{6, 1}}, {{5, -1}}, 6},
                      BestWeaponCase{"without the pistol the hook is the fallback", {{2, 0}}, {}, 1},
                      BestWeaponCase{"the magnetic gun has no ammo type", {{11, 1}}, {{10, 50}}, 2}),
    [](const ::testing::TestParamInfo<BestWeaponCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(InventoryTest, SlotsThatCannotFireDoNothingAndMakeNoSound)
{
    FakeWeapon* rail = putWeapon(8, "railgun");
    // The railgun has rounds but is not owned, so ownership alone must stop the shot; the count
    // still being 5 at the end confirms it.
    inventory().ammo[7] = 5;
    putWeapon(11, "magnetic");   // a weapon object in slot 11 still lacks an ammo type
    inventory().giveWeapon(11);
    inventory().ammo[10] = 5;

    fireSlot(8, 1000);    // not owned
    fireSlot(0, 1000);    // outside 1..11
    fireSlot(12, 1000);
    fireSlot(-3, 1000);
    inventory().giveWeapon(3);
    inventory().ammo[2] = 0;
    // The object is deleted before its entry is erased, because erasing a raw pointer from the map
    // would not free it.
    delete inventory().weapons[3];
    inventory().weapons.erase(3);
    fireSlot(3, 1000);    // owned and empty, but no weapon object
    // The message is evaluated only when the check fails, and then the log has a first line; on
    // success front() is not called on an empty log.
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(inventory().getAmmo(7), 5);
    EXPECT_EQ(inventory().pendingSwitchTime, 0.0f);
    EXPECT_EQ(rail->resets, 0);

    // Slot 11 with an object and no ammo type is treated as empty: it clicks, nothing fires.
    fireSlot(11, 1000);
    // The release comes with the scheduled switch and the click follows. The five rounds stored
    // under type 10 above do not count, because no slot is linked to that type.
    EXPECT_EQ(log, (EventLog{"unfire magnetic", "sound 10"}));
}

TEST_F(InventoryTest, AWeaponThatIsNotReadyUsesNoAmmoAndLeavesTheClickTimerAlone)
{
    FakeWeapon* plasma = putWeapon(3, "plasmagun");
    inventory().giveWeapon(3);
    inventory().ammo[2] = 10;
    // An arbitrary value as a marker: a successful shot would move the timer 500 ms past the
    // current time, so finding 123 again shows that the refused shot did not get that far.
    inventory().nextNoAmmoSound = 123.0f;
    plasma->ready = false;
    fireSlot(3, 1000);
    EXPECT_EQ(inventory().getAmmo(2), 10);
    EXPECT_EQ(inventory().nextNoAmmoSound, 123.0f);
    EXPECT_TRUE(log.empty());

    plasma->ready = true;
    plasma->perShot = 3;
    fireSlot(3, 1000);
    EXPECT_EQ(inventory().getAmmo(2), 7);
    // Unlimited ammunition is never counted down.
    putWeapon(2, "pistol");
    // The pistol would turn -1 into -2 if the inventory asked it for a new count, so the unchanged
    // -1 shows that unlimited ammunition skips the subtraction.
    fireSlot(2, 1000);
    EXPECT_EQ(inventory().getAmmo(1), -1);
}

TEST_F(InventoryTest, QuadFiringSoundAtMostEveryHalfSecond)
{
    putWeapon(2, "pistol");
    player.hasquad = true;
    // The shot at 100 holds the sound back until 600, so 300 and 500 are silent and 700 is the
    // next to be heard; 900 and 1100 are silent in the same way.
    for (float t = 100; t <= 1300; t += 200)
        fireSlot(2, t);
    int quadSounds = 0;
    for (const std::string& event : log)
        quadSounds += event == "sound 26" ? 1 : 0;
    // 100, 700 and 1300 (each 500 ms after the previous one has passed).
    EXPECT_EQ(quadSounds, 3);

    log.clear();
    player.hasquad = false;
    // Far beyond any quad timer, so the lack of the sound is due to the power-up being gone and
    // not to the 500 ms limit.
    fireSlot(2, 5000);
    EXPECT_EQ(log, (EventLog{"fire pistol"}));
}

TEST_F(InventoryTest, WithoutAnOwnerNothingIsHeard)
{
    putWeapon(4, "shotgun");
    inventory().giveWeapon(4);
    inventory().activeSlot = 4;
    inventory().owner = nullptr;
    fireSlot(4, 1000);
    inventory().nextWeapon();
    // The empty gun would click and the switch would play its sound, but both are played through
    // the owner and are left out. Releasing the weapon and naming slot 10 go on as usual.
    EXPECT_EQ(log, (EventLog{"unfire shotgun", "name 10", "unfire shotgun"}));
    EXPECT_EQ(inventory().pendingSlot, 2);
}

// ---- ammunition ----

struct AddAmmoCase {
    const char* name;
    // A key of the ammo table, not a slot: 3 is shells, used by slot 4.
    int type;
    int start;   // -2: no entry
    int add;
    int want;
};

void PrintTo(const AddAmmoCase& c, std::ostream* os)
{
    *os << c.name;
}

class InventoryAddAmmoTest : public InventoryTest, public ::testing::WithParamInterface<AddAmmoCase> {};

TEST_P(InventoryAddAmmoTest, AddsUpToTheMaximumOrOnTopOfAGiveAllCount)
{
    const AddAmmoCase& c = GetParam();
    // -2 stands for a type without an entry in the table, which is different from a count of 0 or
    // the unlimited -1.
    if (c.start == -2)
        inventory().ammo.erase(c.type);
    else
        inventory().ammo[c.type] = c.start;
    inventory().addAmmo(c.type, c.add);
    // getAmmo answers 0 for a type without an entry, so a case where nothing is added to such a
    // type expects 0.
    EXPECT_EQ(inventory().getAmmo(c.type), c.want);
}

// Below its maximum a type fills up to it: 48 + 5 shells stop at 50. A count already above the
// maximum is not cut back but grows, 120 to 125, and stops at 999. Types with a maximum of -1,
// counts of -1 and types without a maximum are left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, InventoryAddAmmoTest,
    ::testing::Values(AddAmmoCase{"shells from nothing", 3, -2, 5, 5}, AddAmmoCase{"shells below the cap", 3, 40, 5, 45},
                      AddAmmoCase{"shells up to the cap", 3, 48, 5, 50}, AddAmmoCase{"shells at the cap", 3, 50, 5, 50},
                      AddAmmoCase{"above the cap after give all", 3, 999, 5, 999},
                      AddAmmoCase{"above the cap adds on top", 3, 120, 5, 125},
                      AddAmmoCase{"cells at 300", 2, 299, 10, 300},
                      AddAmmoCase{"unlimited type untouched", 1, -1, 5, -1},
                      AddAmmoCase{"unlimited type without entry", 0, -2, 5, 0},
                      AddAmmoCase{"an unlimited count of a counted type stays unlimited", 6, -1, 5, -1},
                      AddAmmoCase{"a type without maximum", 10, -2, 5, 0}),
    [](const ::testing::TestParamInfo<AddAmmoCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(InventoryTest, GiveAllAndMaxAmmoFillTheTables)
{
    // This fills each counted type to 999, far above its normal maximum, and leaves the unlimited
    // types at -1.
    inventory().maxAllAmmo();
    EXPECT_EQ(inventory().ammo, (std::map<int, int>{{0, -1}, {1, -1}, {2, 999}, {3, 999}, {4, 999}, {5, 999},
                                                    {6, 999}, {7, 999}, {8, 999}, {9, -1}}));
    // Writes the normal maximum of each type, so counts go down as well: shells drop from 999 to
    // 50. It also hands out the weapons, which the call above did not.
    inventory().giveAllWithMaxAmmo();
    EXPECT_EQ(inventory().ammo, (std::map<int, int>{{0, -1}, {1, -1}, {2, 300}, {3, 50}, {4, 300}, {5, 50},
                                                    {6, 50}, {7, 50}, {8, 300}, {9, -1}}));
    for (int slot = 1; slot <= 10; ++slot)
        EXPECT_EQ(inventory().owned[slot], 1) << slot;
    // Counted instead of read with [], because reading an absent key that way would add it to the
    // map.
    EXPECT_EQ(inventory().owned.count(11), 0u);
}

// ---- switching ----

struct CycleCase {
    const char* name;
    std::vector<int> owned;
    int from;
    // True tests nextWeapon, false previousWeapon.
    bool next;
    int want;
};

void PrintTo(const CycleCase& c, std::ostream* os)
{
    *os << c.name;
}

class InventoryCycleTest : public InventoryTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(InventoryCycleTest, NextAndPreviousWrapOverOwnedSlots)
{
    const CycleCase& c = GetParam();
    inventory().owned.clear();
    for (int slot : c.owned)
        inventory().owned[slot] = 1;
    // Set directly, with no switch and no log lines, so even a starting slot that is out of range
    // can be tried.
    inventory().activeSlot = c.from;
    // A pending switch that any real change of weapon must cancel; otherwise the player would be
    // moved again when its time came.
    inventory().pendingSwitchTime = 900.0f;
    if (c.next)
        inventory().nextWeapon();
    else
        inventory().previousWeapon();
    EXPECT_EQ(inventory().activeSlot, c.want);
    if (c.want != c.from) {
        // The slots still hold the game's own weapons, which do not write into this log, so only
        // the name and the switch sound appear.
        EXPECT_EQ(log, (EventLog{"name " + std::to_string(c.want), "sound 9"}));
        EXPECT_EQ(inventory().pendingSwitchTime, 0.0f);
    }
}

// The search walks one slot at a time and wraps around the ends. From 10 with {1, 2, 10} it passes
// 11 and reaches 1. Going back from 1 with {1, 2, 11} it passes over 11, then the unowned slots,
// and stops at 2. Starting at 50 or -7 it still ends on the one owned slot, 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, InventoryCycleTest,
    ::testing::Values(CycleCase{"next from swarm wraps to hook", {1, 2, 10}, 10, true, 1},
                      CycleCase{"previous from hook wraps to swarm", {1, 2, 10}, 1, false, 10},
                      CycleCase{"next skips unowned slots", {1, 2, 10}, 2, true, 10},
                      CycleCase{"previous skips unowned slots", {1, 2, 7, 10}, 10, false, 7},
                      CycleCase{"slot 11 has no weapon and is passed over", {1, 2, 11}, 1, false, 2},
                      CycleCase{"next from 11 wraps to 1", {1, 11}, 11, true, 1},
                      CycleCase{"a slot outside the range still finds one", {4}, 50, true, 4},
                      CycleCase{"a slot below the range still finds one", {4}, -7, false, 4}),
    [](const ::testing::TestParamInfo<CycleCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(InventoryTest, CyclingWithOneOrNoOwnedSlot)
{
    putWeapon(2, "pistol");
    // Replaces the whole table, so the pistol is the only weapon and the search comes back to
    // where it started.
    inventory().owned = {{2, 1}};
    inventory().pendingSwitchTime = 900.0f;
    inventory().nextWeapon();
    // The same slot again: named and released, but no switch sound and the schedule stays.
    EXPECT_EQ(log, (EventLog{"name 2", "unfire pistol"}));
    EXPECT_EQ(inventory().pendingSwitchTime, 900.0f);

    log.clear();
    // With nothing owned the search has to end without finding a slot, and the active slot stays
    // as it was.
    inventory().owned.clear();
    inventory().previousWeapon();
    inventory().nextWeapon();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(inventory().activeSlot, 2);
}

TEST_F(InventoryTest, SelectAndUseItem)
{
    putWeapon(2, "pistol");
    putWeapon(6, "grenadelauncher");
    inventory().pendingSwitchTime = 900.0f;

    inventory().selectWeapon(2);   // the active one: released and named only
    EXPECT_EQ(log, (EventLog{"unfire pistol", "name 2"}));
    EXPECT_EQ(inventory().pendingSwitchTime, 900.0f);

    log.clear();
    // 0 and 12 are just outside the slot range and are ignored without a release, a name or a
    // sound.
    inventory().selectWeapon(0);
    inventory().selectWeapon(12);
    EXPECT_TRUE(log.empty());

    // The grenade launcher is not owned. The caller is responsible for that check, which useItem
    // makes and this method does not.
    inventory().selectWeapon(6);   // no ownership check here
    EXPECT_EQ(log, (EventLog{"unfire pistol", "name 6", "sound 9"}));
    EXPECT_EQ(inventory().activeSlot, 6);
    EXPECT_EQ(inventory().pendingSwitchTime, 0.0f);

    // useItem checks ownership: an unowned one names the active weapon instead.
    log.clear();
    inventory().useItem("shotgun");
    EXPECT_EQ(log, (EventLog{"name 6"}));
    EXPECT_EQ(inventory().activeSlot, 6);
    log.clear();
    inventory().useItem("pistol");
    EXPECT_EQ(log, (EventLog{"unfire grenadelauncher", "name 2", "sound 9"}));
    log.clear();
    // Item names are matched with their case, so "Pistol" is as unknown as "nothing". An unknown
    // name does nothing at all, whereas a known but unowned one names the active weapon.
    inventory().useItem("Pistol");
    inventory().useItem("nothing");
    EXPECT_TRUE(log.empty());
    // Switching away from a slot without a weapon object touches no weapon.
    inventory().useItem("swarm");
    EXPECT_EQ(log, (EventLog{"unfire pistol", "name 10", "sound 9"}));
    log.clear();
    inventory().useItem("grapple");
    EXPECT_EQ(log, (EventLog{"name 1", "sound 9"}));
}

// ---- save games ----

TEST_F(InventoryTest, SaveRoundTripThroughAFileGivesBackExactlyTheTables)
{
    TempDir dir;
    const std::string path = dir.path() + "/player.xml";
    {
        TiXmlDocument document;
        TiXmlElement root("Player");
        inventory().save(&root);
        // TinyXML copies the node given here, so the inventory has to be saved into the element
        // before it is inserted.
        document.InsertEndChild(root);
        ASSERT_TRUE(document.SaveFile(path));
    }
    const std::string text = readFile(path);
    // The exact text is compared because saved games depend on these attribute names. Floats are
    // written with six decimals, and the attribute bestweaponrating carries the pending slot, -1
    // when no switch is planned.
    EXPECT_NE(text.find("<inventory activeweap=\"2\" nextnoammosound=\"0.000000\" nextquadfiresound=\"0.000000\" "
                        "nextnoammochange=\"0.000000\" bestweaponrating=\"-1\">"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<weapons w1=\"1\" w2=\"1\" w10=\"1\" />"), std::string::npos) << text;
    EXPECT_NE(text.find("<ammo a0=\"-1\" a1=\"-1\" a9=\"-1\" />"), std::string::npos) << text;

    // Play on, then load the fresh save back.
    Inventory loaded;
    loaded.init();
    // The second inventory is made as different as possible. Loading must replace its tables, so
    // the extra weapons and the 999 counts have to vanish instead of being merged with the saved
    // ones.
    loaded.giveAllWeapons();
    loaded.maxAllAmmo();
    loaded.activeSlot = 7;
    loaded.pendingSlot = 5;
    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(path));
    loaded.load(document.RootElement());
    EXPECT_EQ(loaded.owned, inventory().owned);
    EXPECT_EQ(loaded.ammo, inventory().ammo);
    EXPECT_EQ(loaded.activeSlot, 2);
    EXPECT_EQ(loaded.pendingSlot, -1);
}

TEST_F(InventoryTest, SaveRoundTripKeepsPlayStateAndTimers)
{
    inventory().giveWeapon(6);
    inventory().giveWeapon(11);
    inventory().ammo[5] = 12;
    // An entry with a count of 0 is different from no entry, and has to come back as an entry for
    // the tables to compare equal.
    inventory().ammo[10] = 0;
    inventory().activeSlot = 6;
    // These times are exact in binary and need few decimals, so writing them as text with six
    // decimals loses nothing.
    inventory().nextNoAmmoSound = 1234.5f;
    inventory().nextQuadFireSound = 77.25f;
    inventory().pendingSwitchTime = 2034.5f;
    inventory().pendingSlot = 2;
    TiXmlElement element("Player");
    inventory().save(&element);

    Inventory loaded;
    loaded.init();
    // Loaded straight from the element in memory, without a file. Init has to come first, because
    // the save holds neither the maximums nor the ratings.
    loaded.load(&element);
    EXPECT_EQ(loaded.owned, inventory().owned);
    EXPECT_EQ(loaded.ammo, inventory().ammo);
    EXPECT_EQ(loaded.activeSlot, 6);
    EXPECT_FLOAT_EQ(loaded.nextNoAmmoSound, 1234.5f);
    EXPECT_FLOAT_EQ(loaded.nextQuadFireSound, 77.25f);
    EXPECT_FLOAT_EQ(loaded.pendingSwitchTime, 2034.5f);
    EXPECT_EQ(loaded.pendingSlot, 2);
    // The tables init made stay as they are.
    EXPECT_EQ(loaded.maxAmmo[5], 50);
    EXPECT_EQ(loaded.ratings[6], 6);
}

TEST_F(InventoryTest, LoadingWithoutAnInventoryOrWithBadEntries)
{
    inventory().giveWeapon(4);
    TiXmlElement nothing("Player");
    // A player element without an inventory child leaves everything as it was, and so does a null
    // element.
    inventory().load(&nothing);
    EXPECT_EQ(inventory().owned[4], 1);
    inventory().load(nullptr);
    EXPECT_EQ(inventory().owned[4], 1);

    // Missing children give empty tables; names without a number are skipped, not slot 0.
    TiXmlDocument document;
    // Only w3 is a letter followed by a whole number. The names wx, w and w4junk are skipped, and
    // at least the first is reported by name. Taking w4junk as slot 4 would hide a damaged save.
    document.Parse("<Player><inventory activeweap=\"3\"><weapons w3=\"1\" wx=\"1\" w=\"1\" w4junk=\"1\" /></inventory></Player>");
    ASSERT_FALSE(document.Error());
    {
        StdoutCapture out;
        inventory().load(document.RootElement());
        EXPECT_NE(out.text().find("wx"), std::string::npos);
    }
    // The shotgun given at the top and the three base weapons are gone, so a present weapons
    // element replaces the table instead of adding to it.
    EXPECT_EQ(inventory().owned, (std::map<int, int>{{3, 1}}));
    EXPECT_TRUE(inventory().ammo.empty());
    EXPECT_EQ(inventory().activeSlot, 3);
    // An absent attribute reads as 0, which is not the -1 of a fresh inventory.
    EXPECT_EQ(inventory().pendingSlot, 0);

    // Counts from an edited save keep to what play could reach.
    TiXmlDocument edited;
    // The loader limits each count: the largest int becomes 999 and the smallest becomes 0, while
    // -1 keeps its meaning of unlimited and 40 passes unchanged.
    edited.Parse("<Player><inventory><ammo a3=\"2147483647\" a4=\"-2147483648\" a5=\"-1\" a6=\"40\" /></inventory></Player>");
    ASSERT_FALSE(edited.Error());
    inventory().load(edited.RootElement());
    EXPECT_EQ(inventory().ammo, (std::map<int, int>{{3, 999}, {4, 0}, {5, -1}, {6, 40}}));
}

// ---- console commands ----

struct GiveCase {
    // The command line itself, also used as the description of a failing case.
    const char* line;
    int slot;        // owned slot to check, 0 for none
    int ammoType;    // ammo to check, -2 for none
    int wantAmmo;
};

void PrintTo(const GiveCase& c, std::ostream* os)
{
    *os << c.line;
}

class InventoryGiveTest : public InventoryTest, public ::testing::WithParamInterface<GiveCase> {};

TEST_P(InventoryGiveTest, GiveNamedItems)
{
    const GiveCase& c = GetParam();
    // Ten shells to start with, so the cases can tell adding, setting and doing nothing apart.
    inventory().ammo[3] = 10;
    executeCommandLine(c.line);
    // Slot 0 does not exist and marks a case that checks no weapon. Such a case must not read
    // owned[0], since that would add an entry.
    if (c.slot) {
        EXPECT_EQ(inventory().owned[c.slot], 1);
    }
    if (c.ammoType != -2) {
        EXPECT_EQ(inventory().getAmmo(c.ammoType), c.wantAmmo);
    }
}

// Without a number the command adds 5, so 10 becomes 15; with a number it sets the count, so 33
// gives 33. Text that is not a number counts as 0. "give modest" fills to the normal maximum of 50
// where "give all" goes to 999, and "give Shotgun" does nothing because the case differs.
INSTANTIATE_TEST_SUITE_P(Cases, InventoryGiveTest,
                         ::testing::Values(GiveCase{"give shotgun", 4, 3, 10},
                                           GiveCase{"give shotgunammo", 0, 3, 15},
                                           GiveCase{"give shotgunammo 33", 0, 3, 33},
                                           GiveCase{"give shotgunammo lots", 0, 3, 0},
                                           // Typed counts keep to what a pickup could reach; -1 is unlimited.
                                           GiveCase{"give shotgunammo 99999999", 0, 3, 999},
                                           GiveCase{"give shotgunammo -7", 0, 3, 0},
                                           GiveCase{"give shotgunammo -1", 0, 3, -1},
                                           GiveCase{"give railgunammo", 0, 7, 5}, GiveCase{"give all", 9, 3, 999},
                                           GiveCase{"giveall", 7, 8, 999}, GiveCase{"give modest", 8, 3, 50},
                                           GiveCase{"give ammo", 0, 4, 999}, GiveCase{"give weapons", 6, 5, 0},
                                           GiveCase{"give Shotgun", 0, 3, 10}, GiveCase{"give", 0, 3, 10}),
                         [](const ::testing::TestParamInfo<GiveCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

TEST_F(InventoryTest, GiveCommandsForThePlayer)
{
    executeCommandLine("give quad");
    EXPECT_TRUE(player.hasquad);
    EXPECT_EQ(player.damagefactor, 4.0f);
    // The megaquad replaces the factor instead of multiplying it: 4 becomes 8, not 32.
    executeCommandLine("give megaquad");
    EXPECT_EQ(player.damagefactor, 8.0f);
    executeCommandLine("give invincibility");
    EXPECT_TRUE(player.hasinvinc);
    EXPECT_EQ(player.damagetakenfactor, 0.0f);

    // With a number the health ends at exactly that value; without one the default brings it back
    // to the full 100.
    executeCommandLine("give health 55");
    EXPECT_EQ(player.health, 55);
    executeCommandLine("give health");
    EXPECT_EQ(player.health, 100);
    executeCommandLine("give armour 30");
    EXPECT_EQ(player.armour, 30);
    executeCommandLine("give armor");
    EXPECT_EQ(player.armour, 100);   // +100, capped at the maximum armour of level 1
    executeCommandLine("give cash");
    EXPECT_EQ(player.properties.cash, 5);
    log.clear();
    // Cash is added, 5 + 70 = 75, and the new total is enough for level 2. The level-up runs
    // within the command, so its announcement is already in the log.
    executeCommandLine("give cash 70");
    EXPECT_EQ(player.properties.cash, 75);
    EXPECT_EQ(player.properties.currentLevel, 2);
    EXPECT_EQ(log.back(), "announce 8 Upgraded to Level 2 : Max Armour Increased");
}

// The weapon table names a magnetic gun, but the game has no such weapon: in hand it would
// never fire, click or give way to a loaded weapon.
TEST_F(InventoryTest, TheMagneticGunIsNeverTakenInHand)
{
    // Has to exist before the command runs, because the command's answer is looked for in this
    // console's lines.
    Console console;
    executeCommandLine("give magneticgun");
    EXPECT_EQ(inventory().owned.count(11), 0u);
    ASSERT_FALSE(console.lines.empty());
    EXPECT_EQ(console.lines.back()->text, "give: the Magnetic Gun is not a weapon of this game");

    // Owned all the same, as a weapon pickup or an old save may leave it.
    inventory().giveWeapon(11);
    inventory().activeSlot = 10;
    inventory().nextWeapon();
    EXPECT_EQ(inventory().activeSlot, 1);
    inventory().previousWeapon();
    EXPECT_EQ(inventory().activeSlot, 10);
    // Both direct ways of choosing a weapon are tried, by name and by slot number. One check after
    // the two is enough, since either of them succeeding would leave 11 active.
    executeCommandLine("useitem magneticgun");
    inventory().selectWeapon(11);
    EXPECT_EQ(inventory().activeSlot, 10);

    // A save made holding it comes back holding the pistol.
    inventory().activeSlot = 11;
    TiXmlElement element("Player");
    inventory().save(&element);
    {
        StdoutCapture out;
        // Loading reports the slot and falls back to 2, the pistol. Only the slot in hand is
        // corrected; owning slot 11 is kept as saved.
        inventory().load(&element);
        EXPECT_NE(out.text().find("slot 11"), std::string::npos) << out.text();
    }
    EXPECT_EQ(inventory().activeSlot, 2);
    EXPECT_EQ(inventory().owned[11], 1);
}

TEST_F(InventoryTest, UseItemCommand)
{
    Console console;
    executeCommandLine("useitem");
    ASSERT_FALSE(console.lines.empty());
    EXPECT_EQ(console.lines.back()->text, "Usage: useitem itemname");
    // The command goes through the ownership check, so the railgun has to be given before it can
    // be chosen.
    inventory().giveWeapon(8);
    executeCommandLine("useitem railgun");
    EXPECT_EQ(inventory().activeSlot, 8);
}

struct UpgradeCase {
    const char* name;
    // Run in this order against one player, so a later line starts from the levels the earlier
    // ones left.
    std::vector<const char*> lines;
    // The values expected after the last line. The maximums are listed beside the levels because
    // raising a level must also raise its maximum.
    int swarm, health, armour, maxHealth, maxArmour;
};

void PrintTo(const UpgradeCase& c, std::ostream* os)
{
    *os << c.name;
}

class InventoryUpgradeTest : public InventoryTest, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(InventoryUpgradeTest, UpgradeCheat)
{
    const UpgradeCase& c = GetParam();
    for (const char* line : c.lines)
        executeCommandLine(line);
    const PlayerProperties& p = player.properties;
    EXPECT_EQ(p.swarmLevel, c.swarm);
    EXPECT_EQ(p.healthLevel, c.health);
    EXPECT_EQ(p.armourLevel, c.armour);
    EXPECT_EQ(p.maxHealth, c.maxHealth);
    EXPECT_EQ(p.maxArmour, c.maxArmour);
}

// Without a number a property goes up by one level; with a number it goes to that level. Level 2
// health gives a maximum of 150 and level 4 gives 400, and two armour upgrades reach level 3 with
// 300. A level above 5 is refused as a whole, so "swarm 9" leaves 5 and "health 6" leaves 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, InventoryUpgradeTest,
    ::testing::Values(UpgradeCase{"nothing", {"upgrade", "upgrade speed"}, 1, 1, 1, 100, 100},
                      UpgradeCase{"swarm one up", {"upgrade swarm"}, 2, 1, 1, 100, 100},
                      UpgradeCase{"swarm to 5 then refused above", {"upgrade swarm 5", "upgrade swarm", "upgrade swarm 9"},
                                  5, 1, 1, 100, 100},
                      UpgradeCase{"health one up", {"upgrade health"}, 1, 2, 1, 150, 100},
                      UpgradeCase{"health to 4", {"upgrade health 4"}, 1, 4, 1, 400, 100},
                      UpgradeCase{"health 6 refused", {"upgrade health 6"}, 1, 1, 1, 100, 100},
                      UpgradeCase{"armour and armor", {"upgrade armour", "upgrade armor"}, 1, 1, 3, 100, 300}),
    [](const ::testing::TestParamInfo<UpgradeCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(InventoryTest, UpgradeScreenAndReloadWeaponDefinitions)
{
    executeCommandLine("+showupgrades");
    executeCommandLine("-showupgrades");
    EXPECT_EQ(log, (EventLog{"upgrades on", "upgrades off"}));

    // Counts how often definitions are applied. This shows that a reload reaches weapons already
    // in the slots, not only the global table.
    FakeWeapon* shotgun = putWeapon(4, "shotgun");
    // The definitions are global. The copy serves to check that a failed reload changed nothing,
    // and is written back at the end so that later tests see the old values.
    const WeaponDefinitions before = weaponDefinitions;
    Console console;
    {
        // The command reads data/weapons.xml relative to the working directory, so it runs inside
        // the game directory here. The block ends that scope before the second part moves to an
        // empty directory.
        ScopedWorkingDir cwd(BX_GAME_DIR);
        executeCommandLine("reloadweapondefs");
    }
    EXPECT_EQ(shotgun->definitionsApplied, 1);
    // Typed at the console, answered there: read, not found, or broken with its line and why.
    ASSERT_FALSE(console.lines.empty());
    EXPECT_EQ(console.lines.back()->text, "Reloaded weapon definitions from data/weapons.xml");
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    StdoutCapture quiet;
    struct Case {
        const char* file;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {nullptr,
         {"Can't load weapon definition file: data/weapons.xml (there is no such file, or it cannot be read)",
          "Weapon definitions not reloaded: data/weapons.xml could not be read, the weapons keep their values"}},
        {"<weapons>\n<pistol damage=\"5\" />\n<shotgun damage=\"7\"\n",
         {"Can't load weapon definition file: data/weapons.xml (line 3: Error reading Attributes.)",
          "Weapon definitions not reloaded: data/weapons.xml could not be read, the weapons keep their values"}},
    };
    // Created before the loop, so in the first case the directory is there and only the file is
    // absent.
    mkdir(dir.file("data").c_str(), 0755);
    for (const Case& c : cases) {
        if (c.file)
            writeFile(dir.file("data/weapons.xml"), c.file);
        // Cleared before each command, because the comparison below covers every line the console
        // holds.
        console.clear();
        executeCommandLine("reloadweapondefs");
        std::vector<std::string> lines;
        for (const auto& line : console.lines)
            lines.push_back(line->text);
        EXPECT_EQ(lines, c.lines) << (c.file ? c.file : "no file");
        // The broken file gives the shotgun a damage of 7. The old value shows that nothing was
        // taken from a file that could not be read to its end.
        EXPECT_EQ(weaponDefinitions.shotgun.damage, before.shotgun.damage);
    }
    // A file that reads but lacks weapons says which, and reloads the rest.
    writeFile(dir.file("data/weapons.xml"), "<weapons><pistol damage=\"5\" delay=\"100\" /></weapons>\n");
    console.clear();
    executeCommandLine("reloadweapondefs");
    ASSERT_FALSE(console.lines.empty());
    // The pistol is the only weapon in the file, so the plasma gun is the first to be reported.
    // The success line still comes last, because the reload itself worked.
    EXPECT_EQ(console.lines.front()->text, "Couldn't read plasmagun weapon info from: data/weapons.xml");
    EXPECT_EQ(console.lines.back()->text, "Reloaded weapon definitions from data/weapons.xml");
    EXPECT_EQ(weaponDefinitions.pistol.damage, 5);
    weaponDefinitions = before;
}

TEST_F(InventoryTest, CommandsWithoutAPlayerOrHudDoNothing)
{
    // The fixture's player still exists; only the commands can no longer reach it. Its inventory
    // can therefore be checked afterwards for changes.
    GameplaySingleton::instance()->resources->player = nullptr;
    GameplaySingleton::instance()->hud = nullptr;
    for (const char* line : {"giveall", "give all", "give cash 400", "useitem pistol", "upgrade health",
                             "+showupgrades", "reloadweapondefs"})
        executeCommandLine(line);
    // Three is the number of weapons init gives: hook, pistol and swarm. "giveall" and "give all"
    // would have raised it, and "give cash 400" would show in the line below.
    EXPECT_EQ(inventory().owned.size(), 3u);
    EXPECT_EQ(player.properties.cash, 0);
    EXPECT_TRUE(log.empty());
}

} // namespace
