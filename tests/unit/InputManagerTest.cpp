/*
 * Feeds key, mouse and quit input to an InputManager and compares everything it delivers with an
 * expected list of log lines. The recording targets, the console and the renderer all write into
 * one shared vector, so a single comparison checks who was called, with what values and in which
 * order. Tests pass input either as SDL events through handleEvent or straight to the onKey and
 * onMouse methods, then empty the log between steps. The last tests load keymap files from a
 * temporary working directory and look keys up by code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SDL/SDL_events.h>
#include <SDL/SDL_keyboard.h>

#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/input/InputManager.h"
#include "core/input/InputTarget.h"
#include "support/TestFiles.h"
#include "InputRecordingRenderer.h"

namespace {

// Formats through the renderer's own function so that target lines and renderer lines spell a
// number alike: 0.7f becomes "0.700000" and is trimmed to "0.7", and 100 loses its point as well.
std::string f(float v)
{
    return InputRecordingRenderer::formatForLog(v);
}

// Writes every event and hook it receives into the shared log, prefixed with its name.
class RecordingTarget : public InputTarget {
public:
    // The log is borrowed and has to outlive the target. The gui argument sets the base class's
    // projection flag, which decides whether the manager puts begin2D and end2D around this
    // target's mouse events.
    RecordingTarget(const std::string& name, std::vector<std::string>* log, bool gui = false)
        : name(name), log(log)
    {
        guiProjection = gui;
    }

    void mouseMoved(float x, float y, float dx, float dy) override
    {
        InputTarget::mouseMoved(x, y, dx, dy);
        // The positions are read after the base call, so the line shows the world and GUI points
        // the target holds while it is handling this motion, not those of an earlier one.
        log->push_back(name + " mouseMoved " + f(x) + " " + f(y) + " " + f(dx) + " " + f(dy) + " world "
                       + f(worldMousePosition.x) + " " + f(worldMousePosition.y) + " gui "
                       + f(guiMousePosition.x) + " " + f(guiMousePosition.y));
    }
    void mouseDown(float x, float y, int button) override
    {
        log->push_back(name + " mouseDown " + f(x) + " " + f(y) + " " + std::to_string(button));
    }
    void mouseUp(float x, float y, int button) override
    {
        log->push_back(name + " mouseUp " + f(x) + " " + f(y) + " " + std::to_string(button));
    }
    void keyDown(int sdlKey, int unicode, const std::string& keyName) override
    {
        log->push_back(name + " keyDown " + std::to_string(sdlKey) + " " + std::to_string(unicode) + " '"
                       + keyName + "'");
    }
    void keyUp(int sdlKey, int unicode, const std::string& keyName) override
    {
        log->push_back(name + " keyUp " + std::to_string(sdlKey) + " " + std::to_string(unicode) + " '"
                       + keyName + "'");
    }
    void onDeactivate() override { log->push_back(name + " onDeactivate"); }
    void onActivate() override
    {
        // The flag is read at the moment of the hook. The suffix therefore proves that the manager
        // had already marked the GUI as shown when it activated the target; setting it afterwards
        // would give a line without the suffix.
        log->push_back(name + " onActivate" + (shownFlag && *shownFlag ? " (gui shown)" : ""));
    }

    std::string name;
    std::vector<std::string>* log;
    // Stays null unless a test wires it, and a null pointer gives no suffix. The fixture sets it
    // for the gui target only.
    const bool* shownFlag = nullptr;
};

// The real console (typing, open flag, input line) with its deliveries written to the log too.
class RecordingConsole : public Console {
public:
    explicit RecordingConsole(std::vector<std::string>* log) : log(log) {}

    void keyDown(int sdlKey, int unicode, const std::string& keyName) override
    {
        // Logged before the real console handles the key, so the delivery shows even when the
        // console ignores the key. The character is not part of the line, unlike the lines of
        // RecordingTarget.
        log->push_back("console keyDown " + std::to_string(sdlKey) + " '" + keyName + "'");
        Console::keyDown(sdlKey, unicode, keyName);
    }
    // The two hooks only log. Console's own versions do not run, so nothing the tests see on the
    // console can come from them.
    void onDeactivate() override { log->push_back("console onDeactivate"); }
    void onActivate() override { log->push_back("console onActivate"); }

    std::vector<std::string>* log;
};

// Builds a key event as SDL would hand it over. The event starts zeroed, so fields not set here
// read as 0 instead of stack contents.
SDL_Event keyEvent(Uint8 type, int sym, int unicode, int mod)
{
    SDL_Event event{};
    event.type = type;
    // SDL_Event is a union whose members all begin with the type byte, so this writes the same
    // value to the same place as the line above.
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = static_cast<SDLKey>(sym);
    event.key.keysym.unicode = static_cast<Uint16>(unicode);
    event.key.keysym.mod = static_cast<SDLMod>(mod);
    return event;
}

// The button state stays 0 for presses and releases alike, so the manager can tell the two apart
// only by the event type.
SDL_Event buttonEvent(Uint8 type, int x, int y, int button)
{
    SDL_Event event{};
    event.type = type;
    event.button.type = type;
    event.button.button = static_cast<Uint8>(button);
    // SDL 1.2 keeps window coordinates unsigned here, so a negative x or y would wrap to a large
    // number; callers pass points inside the window.
    event.button.x = static_cast<Uint16>(x);
    event.button.y = static_cast<Uint16>(y);
    return event;
}

// The position is unsigned but the movement is signed, which lets a test pass a step such as -2
// and get it back unchanged at the target.
SDL_Event motionEvent(int x, int y, int dx, int dy)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.x = static_cast<Uint16>(x);
    event.motion.y = static_cast<Uint16>(y);
    event.motion.xrel = static_cast<Sint16>(dx);
    event.motion.yrel = static_cast<Sint16>(dy);
    return event;
}

// The three targets wired the way the game wires them, with a small keymap.
class InputManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Commands and game variables live in registries shared by the whole process. Clearing
        // them here and again in TearDown keeps one test's entries from reaching the next.
        clearCommands();
        clearGameVars();
        // Any key outside these five arrives with an empty name. Tests rely on that with code 300,
        // and add code 8 themselves when they need the backspace.
        input.keymap = {{27, "ESCAPE"}, {96, "`"}, {97, "A"}, {32, "space"}, {13, "return"}};
        input.setRenderer(&renderer);
        // The manager works on the fixture's own booleans through these pointers, so a test can
        // set a flag before an input and read the manager's change to it afterwards.
        input.setGUIShownFlag(&guiShown);
        input.setLevelFlags(&levelActive, &levelLoaded);
        input.setGUITarget(&gui);
        input.setConsoleTarget(&console);
        // Each name given here is what setCurrentTarget and switchTarget look up. The two setters
        // above tell the manager separately which targets play the roles of GUI and console.
        input.registerTarget("gui", &gui);
        input.registerTarget("console", &console);
        input.registerTarget("game", &game);
        gui.shownFlag = &guiShown;
    }

    void TearDown() override
    {
        clearCommands();
        clearGameVars();
    }

    // A running level: GUI hidden, console closed, input with the game.
    void startPlaying()
    {
        // The state is set directly and setCurrentTarget runs no hooks, so the log is still empty
        // when the test makes its first press.
        guiShown = false;
        levelLoaded = true;
        levelActive = true;
        input.setCurrentTarget("game");
    }

    // Calling this twice for one key without letGo between counts as a held key repeating, which
    // some targets do not receive. Tests that need a second real press have to release the key
    // first.
    void press(int sym, int unicode = 0) { input.onKeyDown(true, sym, unicode); }
    // The key let go, with what its release delivered dropped from the log.
    void letGo(int sym)
    {
        input.onKeyUp(sym, sym);
        // This empties the whole log, not just the release line. Whatever a test wants to check
        // from before the release must be taken first.
        takeLog();
    }

    std::vector<std::string> takeLog()
    {
        std::vector<std::string> result;
        // Swapping leaves the shared vector empty but in place, so the pointers held by the
        // renderer, the targets and the console stay good.
        result.swap(log);
        return result;
    }

    // Declared before the members that receive its address, so it is built first and destroyed
    // last.
    std::vector<std::string> log;
    InputRecordingRenderer renderer{&log};
    RecordingTarget gui{"gui", &log, true};
    RecordingTarget game{"game", &log};
    RecordingConsole console{&log};
    InputManager input;
    // The starting state is that of the front end: the GUI shown and no level loaded or running.
    // Tests that need play call startPlaying.
    bool guiShown = true;
    bool levelActive = false;
    bool levelLoaded = false;
};

using Log = std::vector<std::string>;

TEST_F(InputManagerTest, EventsGoOnlyToTheTargetCurrentByName)
{
    input.setCurrentTarget("game");
    // The result says whether the program should quit, so an ordinary key gives false.
    EXPECT_FALSE(input.handleEvent(keyEvent(SDL_KEYDOWN, 97, 'a', 0)));
    input.handleEvent(keyEvent(SDL_KEYUP, 97, 0, 0));
    input.handleEvent(buttonEvent(SDL_MOUSEBUTTONDOWN, 10, 20, 3));
    input.handleEvent(buttonEvent(SDL_MOUSEBUTTONUP, 11, 21, 3));
    // A key the keymap does not name still arrives, with no name.
    press(300, 0);
    EXPECT_EQ(takeLog(), (Log{
                             "game keyDown 97 97 'A'",
                             // A release carries the key code in place of the character.
                             "game keyUp 97 97 'A'",
                             "game mouseDown 10 20 3",
                             "game mouseUp 11 21 3",
                             "game keyDown 300 0 ''",
                         }));

    // A release through onKeyDown is named by its key, not by the character passed with it.
    // Keys are never wrapped in the 2-D projection, even for a GUI target.
    input.setCurrentTarget("gui");
    // Key 32 and character 97 both have names in the keymap, "space" and "A". The answer 'space'
    // shows that the name is looked up by key, and the second 32 that the character passed in was
    // replaced.
    input.onKeyDown(false, 32, 97);
    EXPECT_EQ(takeLog(), (Log{"gui keyUp 32 32 'space'"}));
}

TEST_F(InputManagerTest, EventsForAnUnregisteredNameAreDropped)
{
    input.setCurrentTarget("nobody");
    press(97, 'a');
    input.onKeyUp(97, 97);
    input.onMouseButtonDown(1, 2, 1);
    input.onMouseButtonUp(1, 2, 1);
    input.onMouseMotion(30, 40, 1, 1);
    // The manager still follows the mouse; nobody receives anything.
    EXPECT_EQ(takeLog(), (Log{"unproject 30 40 0", "begin2D", "unprojectMid 30 40 in 2D", "end2D"}));
    // The renderer divides x by 10, so 30 gives 3. The GUI point turns y over in a window 480
    // high, so 40 gives 440. Both are stored in the manager although no target took the motion.
    EXPECT_FLOAT_EQ(input.getMouseWorldPos()->x, 3.0f);
    EXPECT_FLOAT_EQ(input.getMouseGUIPos()->y, 440.0f);
}

TEST_F(InputManagerTest, QuitReachesNoTargetAndOtherEventsAreDropped)
{
    input.setCurrentTarget("game");
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Quit is reported through the return value alone. The game is the current target here, so the
    // empty log at the end shows it was not told about either event.
    EXPECT_TRUE(input.handleEvent(quit));
    SDL_Event active{};
    active.type = SDL_ACTIVEEVENT;
    EXPECT_FALSE(input.handleEvent(active));
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(InputManagerTest, MouseEventsOfAGUITargetRunInsideThe2DProjection)
{
    input.setCurrentTarget("gui");
    // Window point 100, 30 becomes world point 10, -3 and GUI point 100, 450. The world point has
    // to be taken outside the 2-D mode and the GUI point inside it, because unprojection depends
    // on the projection in force; the log marks which is which.
    input.handleEvent(motionEvent(100, 30, 5, -2));
    input.handleEvent(buttonEvent(SDL_MOUSEBUTTONDOWN, 100, 30, 1));
    input.handleEvent(buttonEvent(SDL_MOUSEBUTTONUP, 100, 30, 1));
    EXPECT_EQ(takeLog(), (Log{
                             // world point on the near plane, then the GUI point in 2-D mode
                             "unproject 100 30 0",
                             "begin2D",
                             "unprojectMid 100 30 in 2D",
                             "end2D",
                             // both points are on the target before it hears of the motion
                             "begin2D",
                             "gui mouseMoved 100 30 5 -2 world 10 -3 gui 100 450",
                             "end2D",
                             "begin2D",
                             "gui mouseDown 100 30 1",
                             "end2D",
                             "begin2D",
                             "gui mouseUp 100 30 1",
                             "end2D",
                         }));
    EXPECT_FLOAT_EQ(input.getMouseWorldPos()->x, 10.0f);
    EXPECT_FLOAT_EQ(input.getMouseWorldPos()->y, -3.0f);
    EXPECT_FLOAT_EQ(input.getMouseGUIPos()->x, 100.0f);
    EXPECT_FLOAT_EQ(input.getMouseGUIPos()->y, 450.0f);

    input.setCurrentTarget("game");
    // The game target has no GUI projection. The manager still enters 2-D mode to work out the GUI
    // point, but leaves it before delivering, so the game's lines have no begin2D around them.
    input.onMouseMotion(7, 8, 1, 1);
    input.onMouseButtonDown(7, 8, 2);
    EXPECT_EQ(takeLog(), (Log{
                             "unproject 7 8 0",
                             "begin2D",
                             "unprojectMid 7 8 in 2D",
                             "end2D",
                             "game mouseMoved 7 8 1 1 world 0.7 -0.8 gui 7 472",
                             "game mouseDown 7 8 2",
                         }));
}

TEST_F(InputManagerTest, EscapeOverARunningGameShowsTheGUIAndReachesNoTarget)
{
    startPlaying();
    // The capture has to exist before the key press, since the manager prints its message to
    // standard output during the press.
    StdoutCapture out;
    press(27);
    EXPECT_EQ(out.text(), "Show GUI\n");
    // The picture is grabbed before the menu can cover it; the menu's hook sees the GUI shown.
    EXPECT_EQ(takeLog(), (Log{"grabScreenImage", "game onDeactivate", "gui onActivate (gui shown)"}));
    EXPECT_TRUE(guiShown);
    EXPECT_FALSE(levelActive);
    EXPECT_EQ(input.currentTarget, "gui");
    EXPECT_EQ(input.previousTarget, "game");
    // Without this release the next ESCAPE would count as a repeat of the held key and would not
    // be delivered to the GUI.
    letGo(27);

    // The second ESCAPE is the GUI's key like any other.
    press(27);
    EXPECT_EQ(takeLog(), (Log{"gui keyDown 27 0 'ESCAPE'"}));
    EXPECT_EQ(renderer.grabs, 1);
}

TEST_F(InputManagerTest, EscapeWithTheGUIShownMakesItCurrentWithoutHooks)
{
    // Only reachable by setting the name directly; the GUI takes the key.
    guiShown = true;
    input.setCurrentTarget("game");
    // The value is a marker. A real switch from game to gui would overwrite it with "game", so
    // finding "console" afterwards proves that only the current name was changed.
    input.previousTarget = "console";
    press(27);
    EXPECT_EQ(takeLog(), (Log{"gui keyDown 27 0 'ESCAPE'"}));
    EXPECT_EQ(input.currentTarget, "gui");
    EXPECT_EQ(input.previousTarget, "console");
}

TEST_F(InputManagerTest, EscapeWhileTheConsoleIsOpenGoesToTheConsoleAndLeavesTheGUIAlone)
{
    startPlaying();
    press(96);
    ASSERT_TRUE(console.open);
    // Drops the lines from opening the console, so the next comparison covers the ESCAPE alone.
    takeLog();

    press(27);
    EXPECT_EQ(takeLog(), (Log{"console keyDown 27 'ESCAPE'"}));
    EXPECT_FALSE(guiShown);
    EXPECT_TRUE(levelActive);
    EXPECT_EQ(renderer.grabs, 0);
    EXPECT_TRUE(console.open);
}

TEST_F(InputManagerTest, BackquoteOpensTheConsoleWithHooksAndClosesItByName)
{
    input.setCurrentTarget("gui");
    // The backquote comes with its printable character, so the empty input line checked below
    // shows that the console did not type its own opening key.
    press(96, '`');
    EXPECT_TRUE(console.open);
    // The GUI hears it lost the input (the front end goes back to its main menu); the console
    // ignores its own key.
    EXPECT_EQ(takeLog(), (Log{"gui onDeactivate", "console onActivate", "console keyDown 96 '`'"}));
    EXPECT_EQ(input.currentTarget, "console");
    EXPECT_EQ(input.previousTarget, "gui");
    EXPECT_EQ(console.input, "");
    letGo(96);

    // The keymap has no entry for h or i. The input line still grows, because typing goes by the
    // character and not by the key's name.
    press('h', 'h');
    press('i', 'i');
    EXPECT_EQ(console.input, "hi");
    takeLog();

    // The press that closes the console is also delivered, to the target the input returns to.
    // That is why the GUI gets a keyDown 96 here while no activation hook runs.
    press(96, '`');
    EXPECT_FALSE(console.open);
    EXPECT_EQ(console.input, "") << "closing empties the input line";
    EXPECT_EQ(takeLog(), (Log{"gui keyDown 96 96 '`'"})) << "no hooks on the way back";
    EXPECT_EQ(input.currentTarget, "gui");
    EXPECT_EQ(input.previousTarget, "gui");
}

TEST_F(InputManagerTest, ClosingTheConsoleReturnsToTheTargetItWasOpenedFrom)
{
    startPlaying();
    press(96);
    EXPECT_EQ(input.currentTarget, "console");
    // Called directly instead of through letGo, which would throw away the lines collected so far.
    // The release goes to the console, whose recording class does not log releases, so the
    // expected log has no line for it.
    input.onKeyUp(96, 96);
    press(96);
    EXPECT_EQ(input.currentTarget, "game");
    EXPECT_EQ(takeLog(), (Log{"game onDeactivate", "console onActivate", "console keyDown 96 '`'",
                              "game keyDown 96 0 '`'"}));
}

TEST_F(InputManagerTest, SwitchTargetRunsTheHooksOfRegisteredTargetsOnly)
{
    input.setCurrentTarget("game");
    input.switchTarget("gui");
    // An unknown name still becomes current. The GUI is told that it lost the input, nobody is
    // activated, and the following switch to the game has nobody to deactivate.
    input.switchTarget("elsewhere");
    input.switchTarget("game");
    EXPECT_EQ(takeLog(), (Log{"game onDeactivate", "gui onActivate (gui shown)", "gui onDeactivate",
                              "game onActivate"}));
    // The previous target is the name last switched away from, whether or not a target was
    // registered under it.
    EXPECT_EQ(input.previousTarget, "elsewhere");
}

TEST_F(InputManagerTest, HideGUIOnlyWhileALevelIsLoaded)
{
    input.setCurrentTarget("gui");
    {
        StdoutCapture out;
        input.hideGUI();
        EXPECT_EQ(out.text(), "");
    }
    EXPECT_TRUE(guiShown);
    EXPECT_EQ(input.currentTarget, "gui");

    levelLoaded = true;
    // Another marker: hideGUI changes the current target to the game without recording where it
    // came from, so "console" has to survive the call.
    input.previousTarget = "console";
    {
        StdoutCapture out;
        input.hideGUI();
        EXPECT_EQ(out.text(), "Hide GUI\n");
    }
    EXPECT_FALSE(guiShown);
    EXPECT_TRUE(levelActive);
    EXPECT_EQ(input.currentTarget, "game");
    EXPECT_EQ(input.previousTarget, "console");
    EXPECT_TRUE(takeLog().empty()) << "no hooks";

    // Already hidden: nothing more happens.
    levelActive = false;
    // With levelActive put back to false above, a second hideGUI that did its work again would
    // show up both as a printed line and as the flag turning true.
    StdoutCapture out;
    input.hideGUI();
    EXPECT_EQ(out.text(), "");
    EXPECT_FALSE(levelActive);
}

TEST_F(InputManagerTest, EscapeThenHideGUIIsARoundTrip)
{
    startPlaying();
    StdoutCapture out;
    press(27);
    input.hideGUI();
    // The space arriving at the game proves that the input really moved back. Only the last log
    // line is compared, since the lines before it belong to showing the GUI.
    press(32);
    EXPECT_EQ(out.text(), "Show GUI\nHide GUI\n");
    EXPECT_EQ(takeLog().back(), "game keyDown 32 0 'space'");
    EXPECT_TRUE(levelActive);
}

// SDL repeats a held key as more presses without a release between them.
TEST_F(InputManagerTest, AHeldKeyRepeatsOnlyForTargetsThatTakeRepeats)
{
    startPlaying();
    // Only the game refuses repeats in this test. The gui and the console keep the default, and
    // the console's "xxx" below shows that the default lets repeats through.
    game.takesKeyRepeats = false;
    StdoutCapture out;

    // In play a key runs its bind once however long it is held; pressed again, it runs again.
    press(97, 'a');
    // These two presses come with no release before them and are dropped. The press after onKeyUp
    // is new, so five calls leave three log lines.
    press(97, 'a');
    press(97, 'a');
    input.onKeyUp(97, 97);
    press(97, 'a');
    EXPECT_EQ(takeLog(), (Log{"game keyDown 97 97 'A'", "game keyUp 97 97 'A'", "game keyDown 97 97 'A'"}));
    // A key released in another target is free again too.
    letGo(97);

    // A held ESCAPE shows the GUI once instead of showing and hiding it by turns.
    press(27);
    // The GUI is current by now, yet the repeats of the key that switched to it are swallowed and
    // do not reach it as key presses.
    press(27);
    press(27);
    EXPECT_EQ(out.text(), "Show GUI\n");
    EXPECT_EQ(takeLog(), (Log{"grabScreenImage", "game onDeactivate", "gui onActivate (gui shown)"}));
    letGo(27);

    // The console takes the repeats of the keys that type and erase, but a held backquote
    // opens it once.
    press(96, '`');
    press(96, '`');
    press(96, '`');
    EXPECT_TRUE(console.open);
    EXPECT_EQ(input.currentTarget, "console");
    press('x', 'x');
    press('x', 'x');
    press('x', 'x');
    EXPECT_EQ(console.input, "xxx");
    // The small keymap does not name this key, so it is added here. Two presses without a release
    // both count and take "xxx" down to "x".
    input.keymap[8] = "backspace";
    press(8, 8);
    press(8, 8);
    EXPECT_EQ(console.input, "x");
    EXPECT_EQ(renderer.grabs, 1);
}

// A key held while the input moves on is a new press for the target it reaches next, so a
// held key goes on working once play resumes.
TEST_F(InputManagerTest, AKeyHeldAcrossATargetChangeIsANewPressThere)
{
    startPlaying();
    game.takesKeyRepeats = false;
    // The key goes down here and is not released for the rest of the test; the later presses of 97
    // are what SDL's repeat would send.
    press(97, 'a');
    press(96, '`');
    letGo(96);
    press(97, 'a');
    press(97, 'a');
    // The first press is new to the console and the second is a repeat, which the console accepts,
    // so both letters are typed.
    EXPECT_EQ(console.input, "aa");
    press(96, '`');
    letGo(96);
    press(97, 'a');
    press(97, 'a');
    EXPECT_EQ(input.currentTarget, "game");
    // Back in the game the first press counts as new and is delivered, while the second is a
    // repeat and the game refuses those. The letGo before them had emptied the log, so this one
    // line is all there is.
    EXPECT_EQ(takeLog(), (Log{"game keyDown 97 97 'A'"}));
}

TEST_F(InputManagerTest, UnwiredManagerKeepsItsOwnFlags)
{
    // No renderer, flags or role setters are given to this manager. Its flag pointers must lead to
    // storage of its own, or reading and writing them on ESCAPE would fail.
    InputManager bare;
    RecordingTarget target("game", &log);
    RecordingTarget menu("gui", &log, true);
    bare.registerTarget("game", &target);
    bare.registerTarget("gui", &menu);
    bare.setCurrentTarget("game");
    StdoutCapture out;
    // The hooks run, so the manager's own flag started with the GUI hidden. Without a renderer
    // there is no screen grab, and the menu's mouse events are not wrapped in 2-D mode.
    bare.onKeyDown(true, 27, 0);
    EXPECT_EQ(bare.currentTarget, "gui");
    EXPECT_TRUE(*bare.guiShown);
    EXPECT_FALSE(*bare.levelActive);
    // No renderer: the mouse is still delivered, at the last known points.
    bare.onMouseMotion(5, 5, 1, 1);
    EXPECT_EQ(takeLog(), (Log{"game onDeactivate", "gui onActivate", "gui mouseMoved 5 5 1 1 world 0 0 gui 0 0"}));
}

TEST(InputManagerModifiers, EachCodeFollowsItsSDLBit)
{
    struct Case { int code; int bit; };
    const Case cases[] = {
        {InputManager::NumLock, KMOD_NUM},     {InputManager::CapsLock, KMOD_CAPS},
        {InputManager::Mode, KMOD_MODE},       {InputManager::LCtrl, KMOD_LCTRL},
        {InputManager::RCtrl, KMOD_RCTRL},     {InputManager::LShift, KMOD_LSHIFT},
        {InputManager::RShift, KMOD_RSHIFT},   {InputManager::LAlt, KMOD_LALT},
        {InputManager::RAlt, KMOD_RALT},       {InputManager::LMeta, KMOD_LMETA},
        {InputManager::RMeta, KMOD_RMETA},
    };
    InputManager input;
    // Before any key event no modifier is set. Code 11 lies one past RMeta, the last one at 10,
    // and must answer false as well.
    for (int code = 0; code <= 11; ++code)
        EXPECT_FALSE(input.isModifierSet(code)) << "never set: " << code;

    for (const Case& c : cases) {
        // Each round passes a single bit and then checks every code. This shows the right code
        // turning on and also the one from the round before turning off, since the new state
        // replaces the old.
        input.updateModifiers(c.bit);
        for (int code = 0; code < InputManager::ModifierCount; ++code)
            EXPECT_EQ(input.isModifierSet(code), code == c.code) << "bit " << c.bit << " code " << code;
    }
    // The numbers themselves are pinned, so reordering the enum fails here even though the loop
    // above would still pass.
    EXPECT_EQ(InputManager::NumLock, 0);
    EXPECT_EQ(InputManager::CapsLock, 1);
    EXPECT_EQ(InputManager::LShift, 5);
    EXPECT_EQ(InputManager::RShift, 6);
    EXPECT_EQ(InputManager::RMeta, 10);
    EXPECT_FALSE(input.isModifierSet(42));
}

TEST(InputManagerModifiers, KeyEventsRefreshThemBeforeTheTargetHearsOfTheKey)
{
    InputManager input;
    struct ShiftReader : InputTarget {
        // The target asks the manager from inside its callbacks. What it records is therefore the
        // modifier state at delivery, not the state after handleEvent has returned.
        InputManager* manager = nullptr;
        std::vector<bool> seen;
        void keyDown(int, int, const std::string&) override { seen.push_back(manager->isModifierSet(InputManager::LShift)); }
        void keyUp(int, int, const std::string&) override { seen.push_back(manager->isModifierSet(InputManager::LShift)); }
    } target;
    target.manager = &input;
    input.registerTarget("gui", &target);
    input.setCurrentTarget("gui");

    input.handleEvent(keyEvent(SDL_KEYDOWN, SDLK_a, 'A', KMOD_LSHIFT | KMOD_CAPS));
    EXPECT_TRUE(input.isModifierSet(InputManager::CapsLock));
    // The release of shift carries a state without the shift bit. The target sees true on the
    // press and false on the release, while caps lock stays set through both.
    input.handleEvent(keyEvent(SDL_KEYUP, SDLK_LSHIFT, 0, KMOD_CAPS));
    EXPECT_EQ(target.seen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(input.isModifierSet(InputManager::CapsLock));
    EXPECT_FALSE(input.isModifierSet(InputManager::NumLock));
}

class KeymapFileTest : public ::testing::Test {
protected:
    // The working directory is made from this directory's path, so this member has to come first;
    // destruction then runs the other way, and the scope that changed into the directory ends
    // before the directory object does.
    TempDir dir;
    ScopedWorkingDir cwd{dir.path()};
    InputManager input;
};

TEST_F(KeymapFileTest, ShippedKeymapNamesKeysAsWritten)
{
    // The game's own keymap is copied under the same relative path, so the load does not depend on
    // where the test program was started.
    writeFile(dir.file("data/keymaps.xml"), readFile(std::string(BX_GAME_DIR) + "/data/keymaps.xml"));
    ASSERT_TRUE(input.loadKeymap("data/keymaps.xml"));
    struct Case { int code; const char* name; };
    const Case cases[] = {
        {SDLK_ESCAPE, "ESCAPE"}, {SDLK_BACKQUOTE, "`"}, {SDLK_a, "A"},          {SDLK_z, "Z"},
        {SDLK_SPACE, "space"},   {SDLK_RETURN, "return"}, {SDLK_SEMICOLON, ";"}, {SDLK_1, "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(input.keyName(c.code), c.name) << c.code;
    // A code without an entry gives an empty name; 0 and -1 are ordinary lookups that find
    // nothing.
    EXPECT_EQ(input.keyName(0), "");
    EXPECT_EQ(input.keyName(-1), "");
}

TEST_F(KeymapFileTest, EveryElementChildOfTheRootIsAnEntryAndLaterCodesWin)
{
    writeFile(dir.file("data/keys.xml"),
              "<?xml version=\"1.0\" ?>\n"
              "<anything>\n"
              "  <key sdlcode=\"97\" keyname=\"first\" />\n"
              "  <!-- a comment is no entry -->\n"
              "  <other sdlcode=\"98\" keyname=\"Bee\" />\n"
              "  <key sdlcode=\"97\" keyname=\"second\" />\n"
              "  <key sdlcode=\"99\" />\n"
              "  <key keyname=\"nocode\" />\n"
              "  <key sdlcode=\"100\" keyname=\"\" />\n"
              "</anything>\n"
              "<ignored><key sdlcode=\"101\" keyname=\"e\" /></ignored>\n");
    // Entry 99 exists beforehand because the file has a key 99 without a name. The loader must
    // leave the old name alone instead of blanking it.
    input.keymap[99] = "kept";
    StdoutCapture out;
    ASSERT_TRUE(input.loadKeymap("data/keys.xml"));
    // Each skipped entry is reported with the file and its line, so it can be mended.
    EXPECT_NE(out.text().find("Skipped keymap entry without sdlcode or keyname in data/keys.xml, line 7\n"
                              "Skipped keymap entry without sdlcode or keyname in data/keys.xml, line 8\n"),
              std::string::npos)
        << out.text();
    EXPECT_EQ(input.keyName(97), "second");
    EXPECT_EQ(input.keyName(98), "Bee");
    EXPECT_EQ(input.keyName(99), "kept") << "an entry without a name changes nothing";
    EXPECT_EQ(input.keyName(0), "") << "an entry without a code is skipped";
    EXPECT_EQ(input.keyName(100), "");
    EXPECT_EQ(input.keyName(101), "") << "only the first element is the root";
    // The four are 97, 98, 99 and 100. Code 100 counts because its name is present, though empty;
    // 101 stands outside the root and the entry without a code adds nothing.
    EXPECT_EQ(input.keymap.size(), 4u);
}

TEST_F(KeymapFileTest, MissingOrBrokenFileReportsAndKeepsTheKeymap)
{
    input.keymap[27] = "ESCAPE";
    {
        StdoutCapture out;
        EXPECT_FALSE(input.loadKeymap("data/keymaps.xml"));
        EXPECT_NE(out.text().find("Could not load keymap file: data/keymaps.xml\n"), std::string::npos);
    }
    // The key element is never closed, so the closing tag of the root does not match and parsing
    // fails after key 97 has been read.
    writeFile(dir.file("data/broken.xml"), "<keymaps><key sdlcode=\"97\" keyname=\"a\" ></keymaps>");
    {
        StdoutCapture out;
        EXPECT_FALSE(input.loadKeymap("data/broken.xml"));
        EXPECT_NE(out.text().find("Could not load keymap file: data/broken.xml\n"), std::string::npos);
    }
    // Only the entry put in by hand is left. A failed load must change nothing, which includes key
    // 97 from the part of the broken file before the error.
    EXPECT_EQ(input.keymap.size(), 1u);
    EXPECT_EQ(input.keyName(27), "ESCAPE");
    EXPECT_EQ(input.keyName(97), "");
}

} // namespace
