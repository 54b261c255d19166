#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <SDL/SDL_events.h>
#include <SDL/SDL_keysym.h>

#include "core/console/CommandInterpreter.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/input/GameInput.h"
#include "core/input/InputManager.h"
#include "core/util/StringUtil.h"
#include "support/ConsoleLines.h"
#include "support/TestFiles.h"
#include "InputRecordingRenderer.h"

namespace {

using Lines = std::vector<std::string>;

// A game input with the bind commands registered and a set of action commands that only write
// down that they ran, with their arguments.
class KeyBindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearCommands();
        clearGameVars();
        commandBuffer.clear();
        defineGameVar("sensitivity", "1", "");
        input.registerCommands();
        for (const char* name : {"+attack", "-attack", "+fire", "-fire", "nextweap", "+forward", "-forward",
                                 "say", "+b", "-b"}) {
            std::string command = name;
            registerCommand("test action", command, [this, command] {
                std::string line = command;
                for (const std::string& arg : commandArgs)
                    line += " " + arg;
                ran.push_back(line);
            });
        }
    }

    void TearDown() override
    {
        clearCommands();
        clearGameVars();
        commandBuffer.clear();
    }

    void run(const std::string& line) { runConsoleLine(line); }
    Lines printed() { return takePrinted(console); }

    Lines takeRan()
    {
        Lines result;
        result.swap(ran);
        return result;
    }

    Console console;
    GameInput input;
    Lines ran;
};

TEST_F(KeyBindsTest, BindStoresLowerCaseKeysWithTheTextAsTypedAndAnswersQueries)
{
    // File and level names are case-sensitive, so only the key is folded.
    run("bind W +Forward");
    run("bind k say hello   world");
    run("bind K say Hello");
    run("bind m exec Levels/Boss.txt");
    run("bind k say Hello World");
    EXPECT_EQ(input.binds, (std::map<std::string, std::string>{
                               {"w", "+Forward"}, {"k", "say Hello World"}, {"m", "exec Levels/Boss.txt"}}));
    console.clear();

    run("bind k");
    run("bind K");
    run("bind q");
    run("bind");
    EXPECT_EQ(printed(), (Lines{"k is say Hello World", "k is say Hello World", "q is unbound",
                                "Usage: bind <key> <command>", "e.g.: bind p pause"}));

    // "unbound" is getBinding's answer for no key, so it can never be bound.
    run("bind unbound +attack");
    run("bind UNBOUND +attack");
    EXPECT_EQ(input.binds.count("unbound"), 0u);
    EXPECT_EQ(input.getBinding("+attack"), "unbound");

    // A quoted empty word names no key: its bind could never fire, and the config kept it.
    console.clear();
    run("bind \"\" +attack");
    run("bind \"\"");
    EXPECT_EQ(input.binds.count(""), 0u);
    EXPECT_EQ(printed(), (Lines{"bind: \"\" names no key", "bind: \"\" names no key"}));
    std::ostringstream config;
    input.writeBindings(config);
    EXPECT_EQ(config.str().find("bind \"\""), std::string::npos) << config.str();
}

TEST_F(KeyBindsTest, PressingAKeyOfAnyCaseRunsItsBind)
{
    run("bind W +Forward");
    input.keyDown(119, 'w', "W");
    input.keyDown(119, 'w', "w");
    input.actionsSeen(); // a world update has acted on the press
    input.keyUp(119, 119, "W");
    EXPECT_EQ(takeRan(), (Lines{"+forward", "+forward", "-forward"}));
}

TEST_F(KeyBindsTest, ABindLineKeepsItsSemicolonsAndRunsEveryCommand)
{
    run("bind f +attack;+fire 3;nextweap");
    EXPECT_EQ(input.binds["f"], "+attack;+fire 3;nextweap");
    EXPECT_TRUE(takeRan().empty()) << "binding runs nothing";

    input.keyDown(102, 'f', "f");
    EXPECT_EQ(takeRan(), (Lines{"+attack", "+fire 3", "nextweap"}));
}

TEST_F(KeyBindsTest, PlusCommandsAreReleasedAsMinusOnlyWhenTheKeyGoesUp)
{
    run("bind f +attack;nextweap;+fire 3;say +x");
    // Held down with auto-repeat: the press runs again, nothing is released.
    input.keyDown(102, 'f', "f");
    input.keyDown(102, 'f', "f");
    EXPECT_EQ(takeRan(), (Lines{"+attack", "nextweap", "+fire 3", "say +x", "+attack", "nextweap", "+fire 3",
                                "say +x"}));

    // One-shot commands do not run again; the "+" is only that of a piece's own first word.
    input.actionsSeen();
    input.keyUp(102, 102, "f");
    EXPECT_EQ(takeRan(), (Lines{"-attack", "-fire 3"}));
    EXPECT_EQ(commandBuffer, "");
}

TEST_F(KeyBindsTest, APieceAfterASpaceIsReleasedLikeTheOthers)
{
    // The press runs " +fire" as "+fire", so its release must come too or the action stays held.
    input.binds["g"] = "+attack;  +fire";
    input.keyDown(103, 'g', "g");
    input.actionsSeen();
    input.keyUp(103, 103, "g");
    EXPECT_EQ(takeRan(), (Lines{"+attack", "+fire", "-attack", "-fire"}));
}

TEST_F(KeyBindsTest, AQuickPressIsReleasedOnlyOnceTheWorldHasActedOnIt)
{
    run("bind f +attack;nextweap;+fire 3");
    run("bind g +forward");
    // Pressed and let go before any world update: the release waits for it.
    input.keyDown(102, 'f', "f");
    input.keyUp(102, 102, "f");
    EXPECT_EQ(takeRan(), (Lines{"+attack", "nextweap", "+fire 3"}));
    input.actionsSeen();
    EXPECT_EQ(takeRan(), (Lines{"-attack", "-fire 3"}));
    input.actionsSeen();
    EXPECT_TRUE(takeRan().empty()) << "released twice";

    // Tapped twice within one frame and still held: no release at all.
    input.keyDown(103, 'g', "g");
    input.keyUp(103, 103, "g");
    input.keyDown(103, 'g', "g");
    input.actionsSeen();
    EXPECT_EQ(takeRan(), (Lines{"+forward", "+forward"}));
    input.keyUp(103, 103, "g");
    EXPECT_EQ(takeRan(), (Lines{"-forward"})) << "seen, so let go at once";

    // Leaving play lets go of what was held back at once: nothing runs into the console's time.
    input.keyDown(102, 'f', "f");
    input.keyUp(102, 102, "f");
    takeRan();
    input.clearKeys();
    EXPECT_EQ(takeRan(), (Lines{"-attack", "-fire 3"}));
    input.actionsSeen();
    EXPECT_TRUE(takeRan().empty());
}

// The console or the menu takes the keys while some are held: their releases go there, so
// play lets go of them as it loses the keys, once, and of nothing it was not holding.
TEST_F(KeyBindsTest, KeysHeldWhenPlayLosesTheKeysAreLetGoThen)
{
    run("bind f +attack;nextweap;+fire 3");
    run("bind g +forward");
    run("bind h +b");
    input.keyDown(102, 'f', "f");
    input.keyDown(103, 'g', "g");
    input.keyDown(104, 'h', "h");
    input.actionsSeen();
    input.keyUp(104, 104, "h");
    takeRan();

    input.onDeactivate();
    EXPECT_EQ(takeRan(), (Lines{"-attack", "-fire 3", "-forward"}));
    input.clearKeys();
    input.actionsSeen();
    EXPECT_TRUE(takeRan().empty()) << "let go twice";

    // Pressed again in play after the console closed: held, and let go, as before.
    input.keyDown(103, 'g', "g");
    input.keyUp(103, 103, "g");
    input.actionsSeen();
    EXPECT_EQ(takeRan(), (Lines{"+forward", "-forward"}));
    input.onDeactivate();
    EXPECT_TRUE(takeRan().empty());

    // A key that loads a level (which lets go of the keys) while another is held: the release
    // runs once, inside the load, and the rest of the loading key's bind after it.
    registerCommand("test load", "loadlike", [this] {
        ran.push_back("loadlike");
        input.clearKeys();
    });
    run("bind f9 loadlike; nextweap");
    input.keyDown(103, 'g', "g");
    input.keyDown(290, 0, "f9");
    EXPECT_EQ(takeRan(), (Lines{"+forward", "loadlike", "-forward", "nextweap"}));
}

// The shipped binds give one action to several keys (W and the up arrow fly, the left button
// and left Ctrl fire): letting go of one of them stopped the action while the other was still
// held down. It is let go with the last key that holds it.
TEST_F(KeyBindsTest, AnActionHeldByTwoKeysIsLetGoWithTheLastOfThem)
{
    run("bind w +forward");
    run("bind up +forward");
    run("bind mouse1 +attack;+fire 3");
    run("bind lctrl  +attack");
    input.keyDown(119, 'w', "w");
    input.keyDown(273, 0, "up");
    input.actionsSeen();
    input.keyUp(119, 119, "w");
    EXPECT_EQ(takeRan(), (Lines{"+forward", "+forward"})) << "the up arrow still holds it";
    input.keyUp(273, 273, "up");
    EXPECT_EQ(takeRan(), (Lines{"-forward"}));

    // A quick tap of the second key is not let go later either; the first key's other action
    // goes with it.
    input.mouseDown(0, 0, 1);
    input.actionsSeen();
    input.keyDown(306, 0, "lctrl");
    input.keyUp(306, 306, "lctrl");
    input.actionsSeen();
    EXPECT_EQ(takeRan(), (Lines{"+attack", "+fire 3", "+attack"}));
    input.mouseUp(0, 0, 1);
    EXPECT_EQ(takeRan(), (Lines{"-attack", "-fire 3"}));

    // Actions of their own are let go with their key as before.
    run("bind e +fire 1");
    input.keyDown(119, 'w', "w");
    input.keyDown(101, 'e', "e");
    input.actionsSeen();
    input.keyUp(101, 101, "e");
    input.keyUp(119, 119, "w");
    EXPECT_EQ(takeRan(), (Lines{"+forward", "+fire 1", "-fire 1", "-forward"}));
}

TEST_F(KeyBindsTest, KeysWithoutAnEntryDoNothing)
{
    input.keyDown(120, 'x', "x");
    input.keyUp(120, 120, "x");
    input.keyDown(-1, -1, "");
    EXPECT_TRUE(takeRan().empty());
    EXPECT_TRUE(printed().empty()) << "no Unknown Command either";
}

TEST_F(KeyBindsTest, MouseButtonsHaveTheirNamesInBinds)
{
    struct Case { int button; const char* name; };
    // SDL's right button is 3 and its middle one 2.
    const Case cases[] = {{1, "MOUSE1"}, {3, "MOUSE2"}, {2, "MOUSE3"}, {4, "MWHEELUP"}, {5, "MWHEELDOWN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(input.mouseButtonNames[c.button], c.name);
        input.binds.clear();
        run(std::string("bind ") + c.name + " +b");
        EXPECT_EQ(input.binds.begin()->first, toLowerCase(c.name));
        input.mouseDown(10, 20, c.button);
        input.actionsSeen();
        input.mouseUp(10, 20, c.button);
        EXPECT_EQ(takeRan(), (Lines{"+b", "-b"}));
    }

    // A button or key without a name does nothing, even when the key screen stored something
    // under the empty name.
    input.binds[""] = "+attack";
    EXPECT_EQ(input.mouseButtonNames.count(6), 0u);
    input.mouseDown(0, 0, 6);
    input.mouseUp(0, 0, 6);
    input.keyDown(300, 0, "");
    input.keyUp(300, 300, "");
    EXPECT_TRUE(takeRan().empty());
}

TEST_F(KeyBindsTest, UnbindEmptiesTheEntryEverywhere)
{
    run("bind k +attack");
    run("bind j +fire");
    run("unbind K");
    EXPECT_EQ(input.binds.count("k"), 1u) << "the entry stays";
    EXPECT_EQ(input.binds["k"], "");
    EXPECT_EQ(input.getBinding("+attack"), "unbound");
    EXPECT_EQ(input.getBinding(""), "unbound") << "an emptied entry is no binding";

    input.keyDown(107, 'k', "k");
    input.keyUp(107, 107, "k");
    EXPECT_TRUE(takeRan().empty());

    console.clear();
    run("bind k");
    run("listbinds");
    run("unbind");
    EXPECT_EQ(printed(), (Lines{"k is unbound", "    Key Bindings", "    j is +fire", "Usage: unbind <key>",
                                "e.g.: unbind p"}));

    std::ostringstream out;
    input.writeBindings(out);
    EXPECT_NE(out.str().find("\nbind k \n"), std::string::npos);
}

TEST_F(KeyBindsTest, ListbindsHeadingIsColouredAndEntriesComeInKeyOrder)
{
    run("bind space +attack");
    run("bind a say a");
    run("bind mouse1 +fire 1");
    run("bind B +b");
    console.clear();
    run("listbinds");
    ASSERT_EQ(console.lines.size(), 5u);
    const ConLine& heading = *console.lines[0];
    EXPECT_EQ(heading.text, "    Key Bindings");
    EXPECT_EQ(heading.colour.r, 255);
    EXPECT_EQ(heading.colour.g, 205);
    EXPECT_EQ(heading.colour.b, 22);
    EXPECT_EQ(heading.colour.a, 255);
    RGBAColour normal = console.lines[1]->colour;
    EXPECT_FALSE(normal.r == 255 && normal.g == 205 && normal.b == 22) << "entries are normal lines";
    EXPECT_EQ(printed(), (Lines{"    Key Bindings", "    a is say a", "    b is +b", "    mouse1 is +fire 1",
                                "    space is +attack"}));
}

TEST_F(KeyBindsTest, GetBindingIsTheFirstKeyInKeyOrderWithThatTextInAnyCase)
{
    run("bind space +attack");
    run("bind mouse1 +attack");
    run("bind x +attack;+fire");
    EXPECT_EQ(input.getBinding("+attack"), "mouse1");
    EXPECT_EQ(input.getBinding("+attack;+fire"), "x");
    EXPECT_EQ(input.getBinding("+fire"), "unbound") << "whole text only";
    EXPECT_EQ(input.getBinding("+Attack"), "mouse1") << "case does not count";
    run("bind y +Reload");
    EXPECT_EQ(input.getBinding("+reload"), "y") << "nor the bind's own case";
    EXPECT_EQ(input.getBinding("nextweap"), "unbound");
}

TEST_F(KeyBindsTest, BindSectionOfTheConfigurationFile)
{
    run("bind space +attack");
    run("bind f +attack;+fire 3");
    run("bind MOUSE2 +fire 1");
    run("bind ; say semi");
    run("bind k nextweap");
    run("unbind k");

    std::ostringstream out;
    input.writeBindings(out);
    EXPECT_EQ(out.str(),
              "\n"
              "//key bindings\n"
              "\n"
              "bind ; say semi\n"
              "bind f +attack;+fire 3\n"
              "bind k \n"
              "bind mouse2 +fire 1\n"
              "bind space +attack\n"
              "\n");

    std::ostringstream empty;
    GameInput fresh;
    fresh.writeBindings(empty);
    EXPECT_EQ(empty.str(), "\n//key bindings\n\n\n");
}

TEST_F(KeyBindsTest, TheBindSectionReadsBackAsAScript)
{
    run("bind f +attack;+fire 3");
    run("bind ; say semi");
    run("bind k nextweap");
    run("bind M exec Saves/Boss.txt");
    run("unbind k");
    std::ostringstream out;
    input.writeBindings(out);
    EXPECT_NE(out.str().find("\nbind m exec Saves/Boss.txt\n"), std::string::npos);

    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    writeFile(dir.file("data/config.txt"), out.str());
    input.binds.clear();
    registerScriptCommands();
    run("exec config.txt");
    // The emptied entry's line only asks whether k is bound.
    EXPECT_EQ(input.binds, (std::map<std::string, std::string>{
                               {"f", "+attack;+fire 3"}, {";", "say semi"}, {"m", "exec Saves/Boss.txt"}}));
    EXPECT_TRUE(takeRan().empty());
}

// Quoted words keep their quotes in the bind, so the key runs them as the same single words,
// and a key name with a space (a keymap may give one) is written so that it reads back.
TEST_F(KeyBindsTest, QuotedWordsAndKeyNamesSurviveTheBindAndTheConfig)
{
    run("bind k say \"a;b  c\" d");
    run("bind \"left ctrl\" say \"http://x\"");
    run("bind \" say quote");
    EXPECT_EQ(input.binds["k"], "say \"a;b  c\" d");
    EXPECT_EQ(input.binds["left ctrl"], "say \"http://x\"");
    EXPECT_EQ(input.binds["\""], "say quote");

    input.keyDown('k', 'k', "K");
    input.keyDown(-1, -1, "left ctrl");
    EXPECT_EQ(takeRan(), (Lines{"say a;b  c d", "say http://x"}));

    // The release of a held action whose argument is quoted: only the real ';' separates.
    run("bind j +b \"x;+attack\";+fire 2");
    input.keyDown('j', 'j', "j");
    input.actionsSeen();
    input.keyUp('j', 'j', "j");
    EXPECT_EQ(takeRan(), (Lines{"+b x;+attack", "+fire 2", "-b x;+attack", "-fire 2"}));
    input.binds.erase("j");

    std::ostringstream out;
    input.writeBindings(out);
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    writeFile(dir.file("data/config.txt"), out.str());
    const std::map<std::string, std::string> before = input.binds;
    input.binds.clear();
    registerScriptCommands();
    run("exec config.txt");
    EXPECT_EQ(input.binds, before) << out.str();
    EXPECT_TRUE(takeRan().empty());
}

TEST_F(KeyBindsTest, VirtualCursorMovesByScaledMotionInsideTheWindow)
{
    InputRecordingRenderer renderer;
    input.setRenderer(&renderer);
    setGameVar("sensitivity", "2");
    input.mouseX = 100;
    input.mouseY = 100;

    // The event's own position is not used.
    input.mouseMoved(500, 400, 3, -1);
    EXPECT_FLOAT_EQ(input.mouseX, 106);
    EXPECT_FLOAT_EQ(input.mouseY, 98);
    EXPECT_FLOAT_EQ(input.motionX, 6);
    EXPECT_FLOAT_EQ(input.motionY, -2);

    struct Case { float fromX, fromY, dx, dy, toX, toY; };
    const Case cases[] = {
        {1, 10, -5, 0, 0, 10},      // stops at the left edge
        {10, 1, 0, -5, 10, 0},      // and at the bottom
        {630, 10, 20, 0, 640, 10},  // the window width
        {10, 470, 0, 20, 10, 480},  // the window height
        {-50, 900, 0, 0, 0, 480},   // a cursor outside is brought back
    };
    for (const Case& c : cases) {
        input.mouseX = c.fromX;
        input.mouseY = c.fromY;
        input.mouseMoved(0, 0, c.dx, c.dy);
        EXPECT_FLOAT_EQ(input.mouseX, c.toX) << c.fromX << "," << c.fromY;
        EXPECT_FLOAT_EQ(input.mouseY, c.toY) << c.fromX << "," << c.fromY;
    }

    setGameVar("sensitivity", "0.5");
    input.mouseX = 10;
    input.mouseY = 10;
    input.mouseMoved(0, 0, 4, 4);
    EXPECT_FLOAT_EQ(input.mouseX, 12);
    EXPECT_FLOAT_EQ(input.mouseY, 12);

    // A sensitivity that is no number above 0 froze the cursor (or ran it backwards) and went
    // into the config: it is refused with a line, and the last good one stays.
    for (const char* bad : {"nan", "inf", "0", "-2", "fast"}) {
        printed();
        run(std::string("sensitivity ") + bad);
        EXPECT_EQ(getGameVar("sensitivity")->value, "0.5") << bad;
        EXPECT_EQ(printed(), (Lines{"sensitivity must be a number above 0; \"" + std::string(bad) +
                                    "\" is refused and it stays 0.5"}));
        input.mouseX = 10;
        input.mouseMoved(0, 0, 4, 4);
        EXPECT_FLOAT_EQ(input.mouseX, 12) << bad;
    }
}

TEST_F(KeyBindsTest, ACommandThatOutlivesItsGameInputTouchesNothing)
{
    {
        GameInput gone;
        gone.registerCommands();
    }
    run("bind k +attack");
    run("listbinds");
    EXPECT_TRUE(input.binds.empty());
    // A live one registering again takes the commands over.
    input.registerCommands();
    run("bind k +attack");
    EXPECT_EQ(input.binds["k"], "+attack");
}

// Real key names from the shipped keymap, through the input manager, to the binds.
TEST_F(KeyBindsTest, KeysFromTheShippedKeymapReachTheirBinds)
{
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    writeFile(dir.file("data/keymaps.xml"), readFile(std::string(BX_GAME_DIR) + "/data/keymaps.xml"));
    InputManager manager;
    ASSERT_TRUE(manager.loadKeymap("data/keymaps.xml"));
    manager.setGameTarget(&input);
    manager.registerTarget("game", &input);
    manager.setCurrentTarget("game");

    run("bind w +forward");
    run("bind SPACE +attack");
    run("bind ; say semi");
    run("bind mouse2 +fire 1");

    auto key = [&](Uint8 type, int sym) {
        SDL_Event event{};
        event.type = type;
        event.key.type = type;
        event.key.keysym.sym = static_cast<SDLKey>(sym);
        event.key.keysym.unicode = static_cast<Uint16>(type == SDL_KEYDOWN ? sym : 0);
        manager.handleEvent(event);
    };
    auto button = [&](Uint8 type, int number) {
        SDL_Event event{};
        event.type = type;
        event.button.type = type;
        event.button.button = static_cast<Uint8>(number);
        manager.handleEvent(event);
    };

    key(SDL_KEYDOWN, SDLK_w); // named "W" in the keymap
    key(SDL_KEYDOWN, SDLK_SPACE);
    input.actionsSeen(); // a world update between the presses and the releases
    key(SDL_KEYUP, SDLK_w);
    key(SDL_KEYUP, SDLK_SPACE);
    key(SDL_KEYDOWN, SDLK_SEMICOLON);
    button(SDL_MOUSEBUTTONDOWN, 3);
    input.actionsSeen();
    button(SDL_MOUSEBUTTONUP, 3);
    button(SDL_MOUSEBUTTONDOWN, 2);
    EXPECT_EQ(takeRan(), (Lines{"+forward", "+attack", "-forward", "-attack", "say semi", "+fire 1", "-fire 1"}));
}

} // namespace
