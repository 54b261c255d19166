/*
 * Checks how console commands and bound keys become player movement, shots and weapon switches.
 * Commands write into the global playerKeyStates; applyMovement turns those states into velocity
 * for one world step, and applyActions turns them into firing, releasing and switching for one
 * frame. The first fixture calls these two by hand with a lone player, so each rule can be seen by
 * itself, while the second lets a Game drive them against a real floor. Commands, variables, key
 * states and the gameplay singleton are shared by the whole program, so each SetUp starts by
 * clearing what an earlier test may have left, and variables are defined before registerCommands,
 * which looks movemode up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/app/GameResourceBundle.h"
#include "core/console/CommandInterpreter.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/input/InputManager.h"
#include "core/util/BasicTimer.h"
#include "core/world/Body.h"
#include "gameplay/GameplayInput.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Inventory.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/FireableWeapon.h"
#include "support/ConsoleLines.h"
#include "support/TestFiles.h"

namespace {

using Lines = std::vector<std::string>;

// A weapon that writes down every shot and release; it fires whenever `ready` is set.
class RecordingWeapon : public FireableWeapon {
public:
    // The arguments of one successful shot. The owner pointer is kept for comparison only and is
    // not owned here.
    struct Shot {
        Body* owner;
        Vector origin;
        Vector direction;
    };

    // A refused shot is not recorded, so shots.size() counts just the calls that returned true.
    // The last argument is ignored.
    bool fire(Body* owner, const Vector& origin, const Vector& direction, float) override
    {
        if (!ready)
            return false;
        shots.push_back(Shot{owner, origin, direction});
        return true;
    }
    // Counts calls, whether or not the weapon had fired before, which lets tests count releases
    // frame by frame.
    void unfire(float) override { ++releases; }

    bool ready = true;
    std::vector<Shot> shots;
    int releases = 0;
};

// The gameplay input with its commands registered, and a player (as the Game makes it: mass 100)
// that is also the player of the rules' bundle.
class GameplayInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Handlers and values from an earlier test would otherwise still answer to the same names.
        clearCommands();
        clearGameVars();
        commandBuffer.clear();
        playerKeyStates = PlayerKeyStates();
        defineGameVar("sensitivity", "1", "");
        // Has to exist before registerCommands, which leaves the variable's address in
        // input.moveModeVar. Tests change the mode through this same object.
        movemode = defineGameVar("movemode", "1", "");
        input.registerCommands();

        player.reset(new Player());
        // The two values must stay reciprocal. Expected velocities are force * 0.01 * 0.025, with
        // thrust forces that grow with the mass.
        player->mass = 100.0f;
        player->invMass = 0.01f;
        bundle = new GameResourceBundle();
        bundle->player = player.get();
        // Cheats and slot firing reach the player through this bundle, while movement and attack
        // use the body passed in. Both must therefore be the same object unless a test separates
        // them on purpose.
        GameplaySingleton::instance()->resources = bundle;
    }

    void TearDown() override
    {
        // The bundle holds a plain pointer to the player, so it goes before the player does.
        GameplaySingleton::destroy();
        player.reset();
        playerKeyStates = PlayerKeyStates();
        // Also drops handlers set by a test, such as the useitem one that captures a local list by
        // reference.
        clearCommands();
        clearGameVars();
        commandBuffer.clear();
    }

    void run(const std::string& line) { runConsoleLine(line); }
    // Taking the lines empties the record, so a second call returns only what was printed since
    // the first.
    Lines printed() { return takePrinted(console); }

    // Recording weapons in the given slots, then the inventory's own set-up for a level start
    // (it keeps weapons that are already there).
    void armPlayer(std::initializer_list<int> slots)
    {
        for (int slot : slots) {
            weapons[slot] = new RecordingWeapon();
            // The inventory owns its slots through plain pointers, so the old weapon is freed
            // before its slot is overwritten. Deleting an empty slot does nothing.
            delete player->inventory.weapons[slot];
            player->inventory.weapons[slot] = weapons[slot];
        }
        // Several tests rely on the result of this call without setting it themselves: slots 1 and
        // 2 are owned and slot 2 is in hand.
        player->inventory.init();
    }

    // One world step of the movement alone.
    void step() { input.applyMovement(player.get(), 0.025f); }

    Console console;
    GameplayInput input;
    GameVar* movemode = nullptr;
    std::unique_ptr<Player> player;
    GameResourceBundle* bundle = nullptr; // owned by the singleton
    // Index it only with armed slots: operator[] on another slot would insert a null pointer.
    std::map<int, RecordingWeapon*> weapons; // owned by the inventory
};

// ---- commands and key states --------------------------------------------------------------

struct FlagCase {
    const char* command;
    // A pointer to member, so one loop can address whichever bool of the key states the case
    // names.
    bool PlayerKeyStates::*flag;
    bool value;
};

TEST_F(GameplayInputTest, EachCommandSetsOrClearsItsOwnKeyStateOnly)
{
    // The two switch commands have no "-" form: they are one-time requests that applyActions
    // clears, not states held by a key.
    const std::vector<FlagCase> cases = {
        {"+moveright", &PlayerKeyStates::moveRight, true}, {"-moveright", &PlayerKeyStates::moveRight, false},
        {"+moveleft", &PlayerKeyStates::moveLeft, true},   {"-moveleft", &PlayerKeyStates::moveLeft, false},
        {"+moveup", &PlayerKeyStates::moveUp, true},       {"-moveup", &PlayerKeyStates::moveUp, false},
        {"+movedown", &PlayerKeyStates::moveDown, true},   {"-movedown", &PlayerKeyStates::moveDown, false},
        {"+boost", &PlayerKeyStates::boost, true},         {"-boost", &PlayerKeyStates::boost, false},
        {"+grapple", &PlayerKeyStates::grapple, true},     {"-grapple", &PlayerKeyStates::grapple, false},
        {"+attack", &PlayerKeyStates::attack, true},       {"-attack", &PlayerKeyStates::attack, false},
        {"+fire", &PlayerKeyStates::fireHeld, true},       {"-fire", &PlayerKeyStates::fireHeld, false},
        {"+slow", &PlayerKeyStates::slow, true},           {"-slow", &PlayerKeyStates::slow, false},
        {"nextweap", &PlayerKeyStates::nextWeapon, true},  {"prevweap", &PlayerKeyStates::previousWeapon, true},
    };
    // A state missing from this list would not be watched, so a handler that wrongly wrote it
    // would go unnoticed.
    const std::vector<bool PlayerKeyStates::*> allFlags = {
        &PlayerKeyStates::moveRight, &PlayerKeyStates::moveLeft, &PlayerKeyStates::moveUp,
        &PlayerKeyStates::moveDown,  &PlayerKeyStates::boost,    &PlayerKeyStates::grapple,
        &PlayerKeyStates::slow,      &PlayerKeyStates::attack,   &PlayerKeyStates::fireHeld,
        &PlayerKeyStates::nextWeapon, &PlayerKeyStates::previousWeapon};

    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.command);
        // Every other state holds the opposite value, so a handler writing the wrong one shows.
        for (auto flag : allFlags)
            playerKeyStates.*flag = !c.value;
        // For "-boost" the value is false, so all eleven states start true and afterwards boost
        // alone may be false.
        run(c.command);
        for (auto flag : allFlags)
            EXPECT_EQ(playerKeyStates.*flag, flag == c.flag ? c.value : !c.value);
    }
}

TEST_F(GameplayInputTest, FireCommandsTakeTheSlotFromTheirArgumentAndKeepItWithout)
{
    run("+fire 3");
    EXPECT_TRUE(playerKeyStates.fireHeld);
    EXPECT_EQ(playerKeyStates.fireSlot, 3);
    // The slot has to outlive the release: applyActions uses it in later frames to let go of that
    // slot's weapon.
    run("-fire");
    EXPECT_FALSE(playerKeyStates.fireHeld);
    EXPECT_EQ(playerKeyStates.fireSlot, 3);
    // A release may name a slot as well: 3 becomes 7 here, and the bare "+fire" that follows keeps
    // the 7.
    run("-fire 7");
    EXPECT_EQ(playerKeyStates.fireSlot, 7);
    run("+fire");
    EXPECT_EQ(playerKeyStates.fireSlot, 7);
    run("+fire grapple");
    EXPECT_EQ(playerKeyStates.fireSlot, 0) << "text that is no number reads as 0";
}

TEST_F(GameplayInputTest, ClearKeysReleasesEveryActionButKeepsTheFireSlot)
{
    for (const char* line : {"+moveright", "+moveleft", "+moveup", "+movedown", "+boost", "+grapple", "+slow",
                             "+attack", "+fire 4", "nextweap", "prevweap"})
        run(line);
    // With fireHeld cleared and the slot kept at 4, the next applyActions can still let go of the
    // weapon that was being fired.
    input.clearKeys();
    // A reference to the live states, not a copy taken at this point.
    const PlayerKeyStates& k = playerKeyStates;
    for (bool held : {k.moveRight, k.moveLeft, k.moveUp, k.moveDown, k.boost, k.grapple, k.slow, k.attack,
                      k.fireHeld, k.nextWeapon, k.previousWeapon})
        EXPECT_FALSE(held);
    EXPECT_EQ(k.fireSlot, 4);
}

// The key states belong to the program, not to one game: a game started after another in the
// same run (the tests do) found the last one's "+fire" slot, and every frame without a fire key
// let go of that slot's weapon, taking back a hook the new game had fired from it.
TEST_F(GameplayInputTest, AGameStartedAfterAnotherFindsNoKeyOrFireSlotOfIt)
{
    run("+fire 1");
    run("+moveright");
    run("-fire 1");
    ASSERT_EQ(playerKeyStates.fireSlot, 1);
    // Construction alone resets the shared states; registerCommands is not called on this second
    // input.
    GameplayInput next;
    EXPECT_EQ(playerKeyStates.fireSlot, 0);
    EXPECT_FALSE(playerKeyStates.moveRight);
    EXPECT_FALSE(playerKeyStates.fireHeld);
    armPlayer({1, 2});
    // With slot 2 in hand, a release of weapon 1 could come only from a leftover fire slot.
    player->inventory.activeSlot = 2;
    // The fire slot is now 0, which holds no weapon, so the one release of this frame goes to the
    // weapon in hand.
    next.applyActions(player.get());
    EXPECT_EQ(weapons[2]->releases, 1) << "the weapon in hand is let go of, as at every frame";
    EXPECT_EQ(weapons[1]->releases, 0) << "a frame of the new game let go of the old game's fire slot";
}

TEST_F(GameplayInputTest, RegistersTheActionCommandsAfterTheBindCommandsAndLooksUpMoveMode)
{
    for (const char* name : {"bind", "unbind", "listbinds", "+moveright", "-moveright", "+moveleft", "-moveleft",
                             "+moveup", "-moveup", "+movedown", "-movedown", "+boost", "-boost", "+grapple",
                             "-grapple", "+attack", "-attack", "+fire", "-fire", "nextweap", "prevweap", "invis",
                             "god", "+slow", "-slow"})
        EXPECT_NE(findCommand(name), nullptr) << name;
    // Comparing addresses shows that the input holds the variable itself, so a later setValue is
    // seen by the next step.
    EXPECT_EQ(input.moveModeVar, movemode);
    EXPECT_EQ(findCommand("+fire")->description, "fire a given weapon id");
    EXPECT_EQ(findCommand("invis")->description, "toggles whether the AI will see you or not");
}

TEST_F(GameplayInputTest, KeysAndButtonsReachTheActionsThroughTheirBinds)
{
    run("bind D +moveright");
    // Bind names and button numbers do not line up: mouse2 answers to button 3 and mwheelup to
    // button 4.
    run("bind mouse2 +fire 1");
    run("bind mwheelup nextweap");

    input.keyDown(100, 'd', "D");
    EXPECT_TRUE(playerKeyStates.moveRight);
    input.actionsSeen(); // a world update has acted on the press
    input.keyUp(100, 'd', "D");
    EXPECT_FALSE(playerKeyStates.moveRight);

    input.mouseDown(0, 0, 3); // SDL's right button
    EXPECT_TRUE(playerKeyStates.fireHeld);
    EXPECT_EQ(playerKeyStates.fireSlot, 1);
    input.actionsSeen();
    input.mouseUp(0, 0, 3);
    EXPECT_FALSE(playerKeyStates.fireHeld);
    EXPECT_EQ(playerKeyStates.fireSlot, 1);

    // A wheel notch is a press and a release; the switch must survive the release.
    input.mouseDown(0, 0, 4);
    input.mouseUp(0, 0, 4);
    // The request stays set until applyActions carries out the switch, however short the notch
    // was.
    EXPECT_TRUE(playerKeyStates.nextWeapon);
}

TEST_F(GameplayInputTest, ShippedDefaultBindsMoveFireAndSwitchWeapons)
{
    TempDir dir;
    copyGameDir(dir.path());
    // Declared after dir and therefore destroyed before it. The exec below names its file by a
    // relative path, so it depends on this directory.
    ScopedWorkingDir cwd(dir.path());
    // Every command a default bind names: the Game's, the controls' and the inventory's.
    Game game;
    game.registerCommands();
    Inventory::registerCommands();
    registerScriptCommands();
    run("exec defaultconfig.txt");
    // Without a lower bound, a configuration that failed to load would leave no binds and the loop
    // below would pass without checking anything.
    EXPECT_GE(input.binds.size(), 30u);
    for (const auto& bind : input.binds) {
        // "+fire 1" gives "+fire". A bind without a space gives npos, and substr then returns the
        // whole text.
        const std::string word = bind.second.substr(0, bind.second.find(' '));
        EXPECT_NE(findCommand(word), nullptr) << "bind " << bind.first << " " << bind.second;
        // Only a "+" command needs a counterpart: "+fire" is looked up again as "-fire", while
        // "nextweap" has nothing to undo.
        if (word[0] == '+') {
            EXPECT_NE(findCommand("-" + word.substr(1)), nullptr) << word << " has no release twin";
        }
    }

    struct Press {
        const char* key;
        bool PlayerKeyStates::*flag;
    };
    for (const Press& p : {Press{"W", &PlayerKeyStates::moveUp}, Press{"A", &PlayerKeyStates::moveLeft},
                           Press{"S", &PlayerKeyStates::moveDown}, Press{"D", &PlayerKeyStates::moveRight},
                           Press{"up", &PlayerKeyStates::moveUp}, Press{"left", &PlayerKeyStates::moveLeft},
                           Press{"down", &PlayerKeyStates::moveDown}, Press{"right", &PlayerKeyStates::moveRight},
                           Press{"space", &PlayerKeyStates::moveUp}, Press{"MOUSE1", &PlayerKeyStates::attack}}) {
        SCOPED_TRACE(p.key);
        // The name alone identifies the key here, both numbers being 0. That is also how MOUSE1
        // can be sent as a key.
        input.keyDown(0, 0, p.key);
        EXPECT_TRUE(playerKeyStates.*p.flag);
        input.actionsSeen();
        input.keyUp(0, 0, p.key);
        EXPECT_FALSE(playerKeyStates.*p.flag);
    }

    input.mouseDown(0, 0, 3);
    EXPECT_TRUE(playerKeyStates.fireHeld);
    EXPECT_EQ(playerKeyStates.fireSlot, 1) << "the right button fires the grappling hook";
    input.actionsSeen();
    input.mouseUp(0, 0, 3);
    EXPECT_FALSE(playerKeyStates.fireHeld);

    // Both notches arrive with no applyActions in between, so the two requests must be able to
    // wait side by side.
    input.mouseDown(0, 0, 4);
    input.mouseUp(0, 0, 4);
    input.mouseDown(0, 0, 5);
    input.mouseUp(0, 0, 5);
    EXPECT_TRUE(playerKeyStates.nextWeapon);
    EXPECT_TRUE(playerKeyStates.previousWeapon);

    // The number keys select the weapons by their names, 0 being the tenth.
    Lines used;
    // Replaces the real handler, so the keys only record their argument, in the order pressed. It
    // refers to the local list and must not run after this test body ends; TearDown drops it.
    findCommand("useitem")->handler = [&used] { used.push_back("useitem " + commandArgs.at(0)); };
    for (const char* key : {"1", "2", "3", "9", "0"})
        input.keyDown(0, 0, key);
    EXPECT_EQ(used, (Lines{"useitem grapple", "useitem pistol", "useitem plasmagun", "useitem lightninggun",
                           "useitem swarm"}));
    game.deleteSubsystems();
}

TEST_F(GameplayInputTest, LeavingPlayForTheConsoleLetsGoOfHeldKeys)
{
    InputManager manager;
    manager.keymap = {{100, "D"}, {96, "`"}};
    bool guiShown = false, levelActive = true, levelLoaded = true;
    manager.setGUIShownFlag(&guiShown);
    manager.setLevelFlags(&levelActive, &levelLoaded);
    manager.setConsoleTarget(&console);
    manager.registerTarget("console", &console);
    manager.registerTarget("game", &input);
    manager.setGameTarget(&input);
    manager.setCurrentTarget("game");
    // The bind is written in lower case although the keymap calls the key D; the two are expected
    // to match.
    run("bind d +moveright");
    // Held through a typed command with no key behind it, so the clearing must cover states and
    // not just pressed keys.
    run("+fire 2");

    manager.onKeyDown(true, 100, 'd');
    EXPECT_TRUE(playerKeyStates.moveRight);
    manager.onKeyDown(true, 96, '`'); // the console opens; the release of D goes to it
    EXPECT_EQ(manager.currentTarget, "console");
    // No key-up for D is sent in this test, so only the change of target can have cleared the
    // state.
    EXPECT_FALSE(playerKeyStates.moveRight);
    EXPECT_FALSE(playerKeyStates.fireHeld);
    EXPECT_EQ(playerKeyStates.fireSlot, 2);
}

// ---- movement ----------------------------------------------------------------------------

struct MoveCase {
    // Also becomes the suffix of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    const char* movemode;
    // Console commands run in this order before the step.
    std::vector<const char*> held;
    bool onGround;
    Vector startVelocity;
    Vector expectedVelocity; // after one step of 0.025 s with mass 100
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MoveCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class GameplayMoveTest : public GameplayInputTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(GameplayMoveTest, OneStepOfForce)
{
    const MoveCase& c = GetParam();
    movemode->setValue(c.movemode);
    for (const char* command : c.held)
        run(command);
    player->onGround = c.onGround;
    player->vel = c.startVelocity;
    // The velocity changes by force * 0.01 * 0.025. A thruster's 300 * 100 = 30000 gives 7.5,
    // running on the ground 19000 gives 4.75, steering in the air 8000 gives 2, and a jump 32000
    // gives 8.
    step();
    // The tolerance is small enough to show the drag: at a speed of 50 it is a force of 45, which
    // changes the velocity by 0.01125. Scaled by the mass it would be 1.125.
    EXPECT_NEAR(player->vel.x, c.expectedVelocity.x, 1e-4);
    EXPECT_NEAR(player->vel.y, c.expectedVelocity.y, 1e-4);
    EXPECT_FLOAT_EQ(player->vel.z, 0.0f);
}

// Thrusters push 300 per unit of mass; platform running 190 on ground and 80 in the air; the
// jump and the down push 320. The drag takes 0.9 of the velocity off the force, whatever the mass.
INSTANTIATE_TEST_SUITE_P(
    GameplayInputModes, GameplayMoveTest,
    ::testing::Values(
        MoveCase{"ThrusterRight", "1", {"+moveright"}, false, Vector(), Vector(7.5f, 0, 0)},
        MoveCase{"ThrusterLeftAndDown", "1", {"+moveleft", "+movedown"}, false, Vector(), Vector(-7.5f, -7.5f, 0)},
        MoveCase{"ThrusterUpOnGround", "1", {"+moveup"}, true, Vector(), Vector(0, 7.5f, 0)},
        MoveCase{"ThrusterOppositesCancel", "1", {"+moveright", "+moveleft", "+moveup", "+movedown"}, false,
                 Vector(), Vector()},
        // Force 30000 - 90 across, 0 + 36 up: the drag is not scaled by the mass.
        MoveCase{"ThrusterDrag", "1", {"+moveright"}, false, Vector(100, -40, 0),
                 Vector(100 + 29910 * 0.01f * 0.025f, -40 + 36 * 0.01f * 0.025f, 0)},
        MoveCase{"AnyOtherModeIsThrusters", "3", {"+moveup"}, false, Vector(), Vector(0, 7.5f, 0)},
        MoveCase{"EmptyModeIsThrusters", "", {"+moveright"}, false, Vector(), Vector(7.5f, 0, 0)},
        MoveCase{"PlatformRunOnGround", "2", {"+moveright"}, true, Vector(), Vector(4.75f, 0, 0)},
        MoveCase{"PlatformSteerInTheAir", "2", {"+moveleft"}, false, Vector(), Vector(-2.0f, 0, 0)},
        MoveCase{"PlatformJumpFromGround", "2", {"+moveup"}, true, Vector(), Vector(0, 8.0f, 0)},
        MoveCase{"PlatformDownPushesOnGroundToo", "2", {"+movedown"}, true, Vector(), Vector(0, -8.0f, 0)},
        MoveCase{"PlatformUpAndDownCancel", "2", {"+moveup", "+movedown"}, true, Vector(), Vector()},
        MoveCase{"NothingHeldOnlyDrag", "2", {}, true, Vector(50, 0, 0), Vector(50 - 45 * 0.01f * 0.025f, 0, 0)}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(GameplayInputTest, ThrustersLeaveTheGroundFlagAlonePlatformModeClearsIt)
{
    player->onGround = true;
    step();
    EXPECT_TRUE(player->onGround);
    // From here each step uses up the ground contact, so something must set onGround again before
    // the next one. Losing the contact does not yet forbid the jump; the timer has merely begun to
    // count.
    movemode->setValue("2");
    step();
    EXPECT_FALSE(player->onGround);
    EXPECT_TRUE(player->jumpAllowed);
    EXPECT_FLOAT_EQ(player->jumpTimer, 0.025f);
}

TEST_F(GameplayInputTest, PlatformJumpThrustsForTwelveStepsAfterLeavingTheGround)
{
    movemode->setValue("2");
    run("+moveup");
    player->onGround = true;
    std::vector<bool> thrust;
    for (int i = 0; i < 20; ++i) {
        // Zeroed before each step so that the sign of vel.y shows this step's thrust and not speed
        // carried over from earlier ones.
        player->vel = Vector();
        step(); // nothing sets onGround again: the player is in the air after the first step
        thrust.push_back(player->vel.y > 0.0f);
    }
    // Twelve steps of 0.025 s make 0.3 s of thrust. The remaining eight must give none although
    // the key stays held.
    std::vector<bool> expected(20, false);
    for (int i = 0; i < 12; ++i)
        expected[i] = true;
    EXPECT_EQ(thrust, expected);
    EXPECT_FALSE(player->jumpAllowed);

    // Landing allows the next jump.
    player->onGround = true;
    player->vel = Vector();
    // The key was not let go in between: ground contact alone renews the jump, and the full 8
    // comes back in one step.
    step();
    EXPECT_FLOAT_EQ(player->vel.y, 8.0f);
}

TEST_F(GameplayInputTest, ADeadPlayerIsNeitherMovedNorArmedAndKeepsItsKeys)
{
    armPlayer({1, 2});
    run("+moveright");
    run("+attack");
    run("nextweap");
    player->dead = true;
    // Not zero, so that even the drag would show: it would take 0.000225 off the 1, more than the
    // comparison below allows.
    player->vel = Vector(1, 2, 0);
    step();
    input.applyActions(player.get());
    EXPECT_FLOAT_EQ(player->vel.x, 1.0f);
    EXPECT_FLOAT_EQ(player->vel.y, 2.0f);
    EXPECT_TRUE(weapons[2]->shots.empty());
    // The release that every living frame without a fire key would do is skipped too.
    EXPECT_EQ(weapons[2]->releases, 0);
    EXPECT_EQ(player->inventory.activeSlot, 2);

    // Revived: the held keys act again.
    player->dead = false;
    step();
    input.applyActions(player.get());
    EXPECT_GT(player->vel.x, 1.0f);
    // Slot 2 fired and then left the hand within the same call, so firing comes before switching.
    // The other order would have fired the newly chosen weapon.
    EXPECT_EQ(weapons[2]->shots.size(), 1u);
    EXPECT_FALSE(playerKeyStates.nextWeapon);
    EXPECT_NE(player->inventory.activeSlot, 2);
}

TEST_F(GameplayInputTest, NoPlayerOrAPlainBodyIsLeftAlone)
{
    run("+moveright");
    run("+attack");
    input.applyMovement(nullptr, 0.025f);
    input.applyActions(nullptr);
    Body plain;
    plain.mass = 1;
    // With an inverse mass of 1 any force applied by mistake would show up in the velocity.
    plain.invMass = 1;
    input.applyMovement(&plain, 0.025f);
    input.applyActions(&plain);
    EXPECT_FLOAT_EQ(plain.vel.x, 0.0f);
}

// ---- firing and switching -----------------------------------------------------------------

TEST_F(GameplayInputTest, AttackFiresTheActiveWeaponFromThePlayer)
{
    armPlayer({1, 2});
    // The two positions differ so that the recorded origin tells which one was used: attack takes
    // pos, a held fire slot takes renderpos.
    player->pos = Vector(10, 20, 0);
    player->renderpos = Vector(11, 21, 0);
    player->aimDirection = Vector(0, 1, 0);
    // Leaves fireSlot at 1 with no fire key held, the very state in which slot 1 would be released
    // if attack were not down.
    run("+fire 1");
    run("-fire");
    run("+attack");

    input.applyActions(player.get());
    EXPECT_TRUE(player->isfiring);
    ASSERT_EQ(weapons[2]->shots.size(), 1u);
    EXPECT_EQ(weapons[2]->shots[0].owner, player.get());
    EXPECT_TRUE(weapons[2]->shots[0].origin.equals(Vector(10, 20, 0)));
    EXPECT_TRUE(weapons[2]->shots[0].direction.equals(Vector(0, 1, 0)));
    EXPECT_EQ(weapons[2]->releases, 0);
    EXPECT_TRUE(weapons[1]->shots.empty());
    EXPECT_EQ(weapons[1]->releases, 0) << "the fire slot is not released while attack is held";
}

TEST_F(GameplayInputTest, FireHeldFiresItsSlotFromTheRenderPosition)
{
    armPlayer({1, 2});
    player->pos = Vector(10, 20, 0);
    player->renderpos = Vector(11, 21, 0);
    player->aimDirection = Vector(1, 0, 0);
    run("+fire 1");

    input.applyActions(player.get());
    EXPECT_TRUE(player->isfiring);
    ASSERT_EQ(weapons[1]->shots.size(), 1u);
    EXPECT_TRUE(weapons[1]->shots[0].origin.equals(Vector(11, 21, 0)));
    EXPECT_TRUE(weapons[2]->shots.empty());
    EXPECT_EQ(weapons[2]->releases, 1) << "the weapon in hand, not fired, is let go of";
    EXPECT_EQ(weapons[1]->releases, 0);

    // The slot of the weapon in hand fires it and keeps it.
    player->inventory.activeSlot = 1;
    input.applyActions(player.get());
    EXPECT_EQ(weapons[1]->shots.size(), 2u);
    EXPECT_EQ(weapons[1]->releases, 0);
}

TEST_F(GameplayInputTest, AttackWinsOverFireHeldAndTheSlotFiresOnceAttackIsLetGo)
{
    armPlayer({1, 2});
    run("+fire 1");
    // Attack only takes precedence; fireHeld stays set, which is why slot 1 fires without a new
    // "+fire" once attack ends.
    run("+attack");
    input.applyActions(player.get());
    EXPECT_EQ(weapons[2]->shots.size(), 1u);
    EXPECT_TRUE(weapons[1]->shots.empty());

    run("-attack");
    input.applyActions(player.get());
    EXPECT_EQ(weapons[2]->shots.size(), 1u);
    EXPECT_EQ(weapons[1]->shots.size(), 1u);
}

TEST_F(GameplayInputTest, EveryFrameWithoutAFireKeyReleasesBothWeapons)
{
    armPlayer({1, 2});
    run("+fire 1");
    input.applyActions(player.get());
    run("-fire");
    // Forced on to show that applyActions itself clears it when no fire key is down.
    player->isfiring = true;
    input.applyActions(player.get());
    input.applyActions(player.get());
    EXPECT_FALSE(player->isfiring);
    EXPECT_EQ(weapons[1]->releases, 2) << "the grappling hook comes back when its key is let go";
    // Once while the hook's key was held, then in each frame without a fire key.
    EXPECT_EQ(weapons[2]->releases, 3);
}

TEST_F(GameplayInputTest, SlotsThatCannotFireDoNothing)
{
    armPlayer({1, 2, 4});
    // Slot 4 has a weapon but is not owned; 0, 11 and 12 have none.
    for (const char* line : {"+fire 4", "+fire 0", "+fire 11", "+fire 12", "+fire -3"}) {
        SCOPED_TRACE(line);
        run(line);
        input.applyActions(player.get());
        // Keeps the slot just named, so the call that follows tries to release it. Slot 4 shows
        // the difference: firing requires owning the weapon, releasing only that one is there.
        run("-fire");
        input.applyActions(player.get());
    }
    EXPECT_TRUE(weapons[4]->shots.empty());
    EXPECT_EQ(weapons[4]->releases, 1) << "only the release after +fire 4 names its slot";
}

TEST_F(GameplayInputTest, NextWeaponRunsBeforePreviousInTheSameFrame)
{
    armPlayer({1, 2, 10});
    run("nextweap");
    run("prevweap");
    input.applyActions(player.get());
    // Next from 2 reaches 10 (1, 2 and 10 owned), previous goes back to 2: the way there released
    // the swarm weapon, never the grappling hook.
    EXPECT_EQ(player->inventory.activeSlot, 2);
    EXPECT_GE(weapons[10]->releases, 1);
    EXPECT_EQ(weapons[1]->releases, 0);
    EXPECT_FALSE(playerKeyStates.nextWeapon);
    EXPECT_FALSE(playerKeyStates.previousWeapon);

    run("prevweap");
    input.applyActions(player.get());
    EXPECT_EQ(player->inventory.activeSlot, 1);
    // No command was given since the last frame, so a request that had not been cleared would
    // switch again here.
    input.applyActions(player.get());
    EXPECT_EQ(player->inventory.activeSlot, 1) << "a switch acts once";
}

TEST_F(GameplayInputTest, WithoutABundlePlayerTheSlotIsNeitherFiredNorReleased)
{
    armPlayer({1, 2});
    // The player is still passed to applyActions; only the route through the bundle, used for the
    // fire slot, is cut.
    bundle->player = nullptr;
    run("+fire 1");
    // These messages are looked for on standard output, not among the console's lines.
    StdoutCapture out;
    input.applyActions(player.get());
    // The slot stays 1, so the next frame attempts a release and reports the missing player a
    // second time.
    run("-fire");
    input.applyActions(player.get());
    const std::string text = out.text();
    EXPECT_NE(text.find("NULL PLAYER for fireweap\n"), std::string::npos);
    EXPECT_NE(text.find("NULL PLAYER for unfireweap\n"), std::string::npos);
    EXPECT_TRUE(weapons[1]->shots.empty());
    EXPECT_EQ(weapons[1]->releases, 0);
}

// ---- cheats --------------------------------------------------------------------------------

TEST_F(GameplayInputTest, InvisAndGodToggleThePlayerAndSaySo)
{
    run("invis");
    EXPECT_TRUE(player->notarget);
    run("invis");
    EXPECT_FALSE(player->notarget);
    run("god");
    EXPECT_TRUE(player->godMode);
    run("god");
    EXPECT_FALSE(player->godMode);
    EXPECT_EQ(printed(), (Lines{"Invisible on", "Invisible off", "God mode on", "God mode off"}));

    // The lines checked above have already been taken, so the count below covers only the two
    // commands that follow.
    bundle->player = nullptr;
    run("invis");
    run("god");
    EXPECT_EQ(printed().size(), 2u) << "no player: a message each, no crash";
}

// ---- in the world --------------------------------------------------------------------------

// The Game's own world step drives the input: a platform jump off a real floor and a shot.
class GameplayInputWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearCommands();
        clearGameVars();
        commandBuffer.clear();
        playerKeyStates = PlayerKeyStates();
        defineGameVar("frustumcull", "0", "");
        defineGameVar("gravity", "-100", "");
        defineGameVar("sensitivity", "1", "");
        movemode = defineGameVar("movemode", "2", "");
        // Time advances only when frame() adds to ticks, which makes the runs repeatable. The
        // source captures the fixture, so TearDown has to remove it.
        setTickSource([this] { return ticks; });
        // Comes after the variables are defined, and has to be called again when a test defines
        // one anew.
        game.lookUpVariables();
        game.quadTree.build(Vector(0, 0, 0), 4096.0f, 2);

        input = new GameplayInput();
        input->registerCommands();
        game.gameplayInput = input; // the Game deletes it

        player = new Player();
        player->makeRectangleWhite(16, 16);
        // Centred at 8 and 16 high, the player has its lower edge at 0, where the floor, 20 high
        // and centred at -10, has its top.
        player->setPosition(Vector(0, 8, 0));
        player->mass = 100.0f;
        player->invMass = 0.01f;
        // Position first, then world vertices and bounds, so the quad tree receives a body whose
        // bounds match its place.
        Body::updateWorldVertices(player);
        player->calculateBounds();
        game.setPlayer(player);
        // Not owned by the body list, because deleteSubsystems deletes the player and a second
        // owner would free it twice.
        add(player, false);

        floor = new Body();
        floor->makeRectangleWhite(400, 20);
        floor->setPosition(Vector(0, -10, 0));
        // Zero inverse mass turns any force into no change of velocity, so the floor stays where
        // it is.
        floor->mass = 0;
        floor->invMass = 0;
        Body::updateWorldVertices(floor);
        floor->calculateBounds();
        add(floor, true);

        GameplaySingleton::instance()->resources = new GameResourceBundle();
        GameplaySingleton::instance()->resources->player = player;
    }

    void TearDown() override
    {
        GameplaySingleton::destroy();
        // Owned bodies, here the floor, are freed first. The lists are then emptied so that no
        // stale pointers remain in them for the steps that follow.
        game.deleteAllBodies();
        game.bodies.clear();
        game.activeBodies.clear();
        game.deleteSubsystems(); // also the player and the input
        setTickSource(nullptr);
        playerKeyStates = PlayerKeyStates();
        clearCommands();
        clearGameVars();
    }

    // A body has to be in all three places: the body list, which also settles who frees it, the
    // active list and the quad tree.
    void add(Body* body, bool owned)
    {
        game.addBody(body, owned);
        game.addActiveBody(body);
        game.quadTree.insert(body);
    }

    // The clock moves before updateTicks reads it. 25 ms make one step of 0.025 s, while 50 ms
    // make two steps within a single frame.
    void frame(float milliseconds)
    {
        ticks += milliseconds;
        game.updateTicks();
        game.updateWorld();
    }

    void run(const std::string& line)
    {
        // Replaces whatever was still waiting in the buffer and executes the line at once.
        commandBuffer = line;
        executeCommandBuffer();
    }

    float ticks = 0.0f;
    Game game;
    GameplayInput* input = nullptr;
    GameVar* movemode = nullptr;
    Player* player = nullptr;
    Body* floor = nullptr;
};

TEST_F(GameplayInputWorldTest, PlatformPlayerStandsJumpsAndLandsAgain)
{
    // Half a second for the player to settle, so the height measured next is a resting one.
    for (int i = 0; i < 20; ++i)
        frame(25);
    const float standY = player->pos.y;
    EXPECT_NEAR(standY, 8.0f, 1.0f) << "gravity holds the player on the floor";
    EXPECT_TRUE(player->jumpAllowed);

    run("+moveup");
    float top = standY;
    int landedAt = -1;
    for (int i = 0; i < 200 && landedAt < 0; ++i) {
        frame(25);
        top = std::max(top, player->pos.y);
        // Demanding a rise of more than 1 first keeps the opening frames, still close to the
        // floor, from counting as a landing.
        if (top > standY + 1.0f && player->pos.y < standY + 0.5f)
            landedAt = i;
    }
    // 320 up against 100 of gravity for 0.3 s, then a fall: the thrust ends 0.3 s after leaving
    // the ground although the key is still held.
    EXPECT_GT(top, standY + 20.0f);
    ASSERT_GE(landedAt, 0) << "the player came down";
    // Leaving out the small drag, 0.3 s at 220 net gives a speed of 66 and a height of about 10;
    // the climb goes on to about 32, and the whole flight takes about 1.75 s, or 70 frames.
    EXPECT_GT(landedAt, 40);

    // Still held: touching the floor allows the next jump.
    for (int i = 0; i < 10; ++i)
        frame(25);
    // Ten frames are 0.25 s, which at 220 net makes nearly 7 units, so passing 5 needs thrust for
    // almost all of them.
    EXPECT_GT(player->pos.y, standY + 5.0f);

    run("-moveup");
    for (int i = 0; i < 200; ++i)
        frame(25);
    EXPECT_NEAR(player->pos.y, standY, 1.0f) << "back on the floor";

    run("-moveup");
    run("+moveright");
    const float startX = player->pos.x;
    for (int i = 0; i < 8; ++i)
        frame(25);
    // Without friction 0.2 s at 190 would give about 3.8 units; the bound of 1 leaves room for
    // contact with the floor.
    EXPECT_GT(player->pos.x, startX + 1.0f) << "runs along the floor";
}

TEST_F(GameplayInputWorldTest, ThrusterFrameMovesAndAttackFiresOncePerFrame)
{
    movemode->setValue("1");
    defineGameVar("gravity", "0", "");
    // The gravity defined above reaches the game through this new look-up.
    game.lookUpVariables();
    auto* pistol = new RecordingWeapon();
    delete player->inventory.weapons[2];
    player->inventory.weapons[2] = pistol;
    player->inventory.init();
    // Well above the floor, so no contact can disturb the velocity worked out below.
    player->setPosition(Vector(0, 100, 0));
    Body::updateWorldVertices(player);

    run("+moveright");
    run("+attack");
    frame(50); // two steps, one frame
    // The first step gives 7.5. The second adds another 7.5 less the drag of 6.75 * 0.00025, about
    // 0.0017, which the tolerance can still tell apart.
    EXPECT_NEAR(player->vel.x, 7.5f + (30000 - 0.9f * 7.5f) * 0.01f * 0.025f, 1e-3);
    // Movement ran twice but firing once: actions belong to the frame and not to the step.
    EXPECT_EQ(pistol->shots.size(), 1u);
}

} // namespace
