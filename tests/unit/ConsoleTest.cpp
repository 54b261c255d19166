/*
 * Drives a Console through key presses, prints and mouse buttons, then reads its public fields to
 * check lines, input, history, scrolling, dumps and the cursor. Commands, variables and the
 * command buffer are global, so the fixture empties them before and after each test and calls init
 * once its variables are defined. The helpers feed keyDown, so entered text goes through the real
 * path: typing, echo, history, then the command itself. Steps inside a test build on the state
 * left by the ones before, so their order matters.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/console/CommandInterpreter.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/util/BasicTimer.h"
#include "support/TestFiles.h"

namespace {

// ctime's form without its line end: "Thu Dec 17 10:52:06 2026".
bool looksLikeCtime(const std::string& text)
{
    // A stands for a letter of either case, a for a lower case one, 9 for a digit and _ for a
    // space or digit, since ctime pads a one-digit day: "Dec  7". Other characters must match
    // exactly.
    const std::string shape = "Aaa Aaa _9 99:99:99 9999";
    // Equal lengths are what keep text[i] in range in the loop.
    if (text.size() != shape.size())
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        // The cctype functions are undefined for negative values other than EOF, which a plain
        // char above 127 can become.
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool ok = false;
        switch (shape[i]) {
        case 'A': ok = std::isupper(c) || std::islower(c); break;
        case 'a': ok = std::islower(c); break;
        case '9': ok = std::isdigit(c); break;
        case '_': ok = c == ' ' || std::isdigit(c); break;
        default: ok = c == static_cast<unsigned char>(shape[i]);
        }
        if (!ok)
            return false;
    }
    return true;
}

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearCommands();
        clearGameVars();
        commandBuffer.clear();
        // Defined before init, which would otherwise create the missing ones and report it on
        // stdout. The value "0" means warnings and debug lines start out hidden.
        for (const char* name : {"con_colour", "con_showWarnings", "con_showDebug", "con_height"})
            defineGameVar(name, "0", "");
        console.init();
    }

    void TearDown() override
    {
        // The cursor test installs a lambda that refers to its own local variable, so the source
        // must not outlive that test.
        setTickSource(nullptr);
        clearCommands();
        clearGameVars();
        commandBuffer.clear();
    }

    // The character is passed as key code, unicode value and key name alike. The cast keeps a byte
    // above 127 from arriving as a negative unicode value.
    void type(const std::string& text)
    {
        for (char c : text)
            console.keyDown(c, static_cast<unsigned char>(c), std::string(1, c));
    }

    // With key code and unicode value both 0 nothing can be typed, so the name alone decides what
    // happens.
    void key(const char* name) { console.keyDown(0, 0, name); }

    // Adds to whatever the input already holds; leftover text would be submitted along with it.
    void enter(const std::string& text)
    {
        type(text);
        key("return");
    }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        for (const auto& line : console.lines)
            result.push_back(line->text);
        return result;
    }

    // Numbering restarts at 0 on each call, so two calls in one test print some of the same texts.
    void printLines(int count)
    {
        for (int i = 0; i < count; ++i)
            console.print("line " + std::to_string(i));
    }

    Console console;
};

TEST_F(ConsoleTest, InstanceFollowsTheLiveConsole)
{
    EXPECT_EQ(Console::instance(), &console);
    EXPECT_TRUE(console.usesGUIProjection());
    consolePrint("through the free function");
    EXPECT_EQ(console.lines.back()->text, "through the free function");
    {
        // Construction alone makes it the current instance; init is not needed for that.
        Console other;
        EXPECT_EQ(Console::instance(), &other);
    }
    // The newer one gone, messages reach the one still alive again.
    EXPECT_EQ(Console::instance(), &console);
    consolePrint("after the other went");
    EXPECT_EQ(console.lines.back()->text, "after the other went");

    console.mouseMoved(1, 2, 3, 4);
    EXPECT_EQ(console.mouseX, 1);
    EXPECT_EQ(console.motionY, 4);
}

TEST_F(ConsoleTest, LineKindsAndColours)
{
    console.print("n");
    console.printColour("c", 1, 2, 3, 4);
    console.printWarning("w");
    console.printDebug("d");
    // Hidden kinds are stored like the others. Whether a line shows is decided later, by
    // isLineShown.
    ASSERT_EQ(console.lines.size(), 4u);
    EXPECT_EQ(console.lines[0]->colour.toString(), "27,209,255,255");
    EXPECT_EQ(console.lines[1]->colour.toString(), "1,2,3,4");
    EXPECT_EQ(console.lines[2]->colour.toString(), "225,0,0,255");
    EXPECT_EQ(console.lines[3]->colour.toString(), "0,225,0,255");
    EXPECT_EQ(console.lines[0]->kind.flags, ConLine::NORMAL);
    EXPECT_EQ(console.lines[1]->kind.flags, ConLine::NORMAL);
    EXPECT_EQ(console.lines[2]->kind.flags, ConLine::WARNING);
    EXPECT_EQ(console.lines[3]->kind.flags, ConLine::DEBUG);

    EXPECT_TRUE(console.isLineShown(*console.lines[0]));
    EXPECT_FALSE(console.isLineShown(*console.lines[2]));
    EXPECT_FALSE(console.isLineShown(*console.lines[3]));
    // The variable is read at the time of the question, so lines printed before the change appear
    // too.
    setGameVar("con_showWarnings", "1");
    EXPECT_TRUE(console.isLineShown(*console.lines[2]));
    EXPECT_FALSE(console.isLineShown(*console.lines[3]));
    setGameVar("con_showDebug", "1");
    EXPECT_TRUE(console.isLineShown(*console.lines[3]));
}

TEST_F(ConsoleTest, InputLimitAndIgnoredKeys)
{
    type(std::string(80, 'x'));
    EXPECT_EQ(console.input.size(), Console::maxInputLength);

    console.input.clear();
    key("backspace");
    EXPECT_EQ(console.input, "");
    // The unicode value is a printable 'a' here, yet nothing may be typed: these keys are turned
    // away before the character counts. The backquote is refused as well, although 96 lies within
    // the typed range.
    console.keyDown(31, 'a', "unknown");
    console.keyDown(127, 'a', "delete");
    console.keyDown(273, 0, "UP"); // empty history: nothing
    console.keyDown('`', '`', "`");
    EXPECT_EQ(console.input, "");

    // The character comes from the unicode value, not from the key code; one outside 32 to 126
    // (Ctrl+C gives 3, AltGr+E the euro sign, a Polish L-stroke 0x141) is not typed, nor cut to
    // its low byte (0x141 would type "A").
    console.keyDown('a', 'A', "a");
    for (int unicode : {3, 1, 0, 31, 127, 0x141, 0x20AC, 0xE9, -1})
        console.keyDown('c', unicode, "c");
    type("bc");
    // Key names match in any case. The input goes from "Abc" to "Ab".
    key("BackSpace");
    EXPECT_EQ(console.input, "Ab");
}

TEST_F(ConsoleTest, SubmitEchoesRecordsHistoryAndRuns)
{
    registerGameVarCommands();
    enter("set speed 4");
    // The command has already run when keyDown returns, with no frame or update in between.
    EXPECT_EQ(findGameVar("speed")->value, "4");
    // The keypad's key submits like return, and an empty input is still echoed and recorded.
    key("kp_enter");
    EXPECT_EQ(texts(), (std::vector<std::string>{"set speed 4", ""}));
    EXPECT_EQ(console.history, (std::vector<std::string>{"set speed 4", ""}));
    EXPECT_EQ(console.input, "");
    // The index rests one past the newest entry, so two entries give 2.
    EXPECT_EQ(console.historyIndex, 2);
    EXPECT_TRUE(commandBuffer.empty());
}

TEST_F(ConsoleTest, HistoryNavigation)
{
    enter("one");
    enter("two");
    enter("three");
    // Three entries leave the index at 3. Four presses of up would reach -1, but it stops at 0,
    // the oldest entry.
    key("up");
    EXPECT_EQ(console.input, "three");
    key("up");
    key("up");
    key("up");
    EXPECT_EQ(console.input, "one");
    EXPECT_EQ(console.historyIndex, 0);
    key("down");
    EXPECT_EQ(console.input, "two");
    key("down");
    // From 1 the index goes to 2 and then 3, the place past the newest entry, where the input is
    // empty.
    key("down");
    EXPECT_EQ(console.input, "");
    EXPECT_EQ(console.historyIndex, 3);
    key("down");
    EXPECT_EQ(console.historyIndex, 3);
    key("up");
    EXPECT_EQ(console.input, "three");
}

TEST_F(ConsoleTest, ViewFollowsUntilScrolledBack)
{
    printLines(1);
    EXPECT_EQ(console.scrollPosition, console.lastIndex);
    printLines(9);
    EXPECT_EQ(console.lastIndex, 9);
    EXPECT_EQ(console.scrollPosition, 9);

    // Each press moves one line: 9 becomes 7. The next print raises lastIndex to 10 but leaves a
    // scrolled-back view alone.
    key("pageup");
    key("pageup");
    console.print("new");
    EXPECT_EQ(console.scrollPosition, 7);
    EXPECT_EQ(console.lastIndex, 10);

    // Three presses lead from 7 to 10 and the fourth is clamped. Reaching the end turns following
    // on again, so the next print moves the view to 11.
    key("pagedown");
    key("pagedown");
    key("pagedown");
    key("pagedown");
    EXPECT_EQ(console.scrollPosition, 10);
    console.print("followed");
    EXPECT_EQ(console.scrollPosition, 11);

    // Button 4 scrolls back two lines and button 5 forward two; button 1 does not scroll. The
    // second press of 5 is clamped at 11.
    console.mouseDown(0, 0, 4);
    EXPECT_EQ(console.scrollPosition, 9);
    console.mouseDown(0, 0, 1);
    EXPECT_EQ(console.scrollPosition, 9);
    console.mouseDown(0, 0, 5);
    console.mouseDown(0, 0, 5);
    EXPECT_EQ(console.scrollPosition, 11);

    for (int i = 0; i < 20; ++i)
        key("pageup");
    EXPECT_EQ(console.scrollPosition, 0);
    console.mouseDown(0, 0, 4);
    EXPECT_EQ(console.scrollPosition, 0);
}

// A long session or a script printing in a loop must not grow the console without end: the
// oldest lines go, and a view scrolled back stays on the line it showed.
TEST_F(ConsoleTest, OnlyTheNewestLinesAreKept)
{
    const int kept = static_cast<int>(Console::maxLines);
    for (int i = 0; i < kept; ++i)
        console.print("line " + std::to_string(i));
    ASSERT_EQ(console.lines.size(), Console::maxLines);
    for (int i = 0; i < 10; ++i)
        key("pageup");
    const std::string viewed = console.lines[console.scrollPosition]->text;
    // Dropping 500 lines shifts the rest down by 500 places, so the view must go from kept - 11 to
    // kept - 511 to show the same text. With maxLines below 511 the viewed line itself would be
    // dropped and the check would fail.
    for (int i = kept; i < kept + 500; ++i)
        console.print("line " + std::to_string(i));
    EXPECT_EQ(console.lines.size(), Console::maxLines);
    EXPECT_EQ(console.lastIndex, kept - 1);
    EXPECT_EQ(console.lines.front()->text, "line 500");
    EXPECT_EQ(console.lines[console.scrollPosition]->text, viewed);

    // Following the newest line, the view goes on following it.
    for (int i = 0; i < kept && console.scrollPosition != console.lastIndex; ++i)
        key("pagedown");
    // These lines are hidden while con_showDebug is "0", but they still count towards the limit
    // and move the view.
    for (int i = 0; i < kept + 10; ++i)
        console.printDebug("debug " + std::to_string(i));
    EXPECT_EQ(console.lines.size(), Console::maxLines);
    EXPECT_EQ(console.scrollPosition, console.lastIndex);
    EXPECT_EQ(console.lines.back()->text, "debug " + std::to_string(kept + 9));
}

TEST_F(ConsoleTest, ClearPutsTheViewBackOnNewLines)
{
    printLines(12);
    enter("clear");
    // The echo of "clear" is printed before the command runs, so it is wiped with the rest.
    EXPECT_TRUE(console.lines.empty());
    printLines(1);
    // No caret row: the newest line is the one in view.
    EXPECT_EQ(console.lastIndex, 0);
    EXPECT_EQ(console.scrollPosition, 0);
    printLines(19);
    EXPECT_EQ(console.scrollPosition, 19);

    // Scrolled back before the clear: the view still starts over on the newest line.
    key("pageup");
    key("pageup");
    enter("clear");
    printLines(3);
    EXPECT_EQ(console.lastIndex, 2);
    EXPECT_EQ(console.scrollPosition, 2);
}

TEST_F(ConsoleTest, TabCompletionListsCommandsThenVariables)
{
    // Removes what init registered too, so the match counts below depend only on the five names
    // defined here.
    clearCommands();
    clearGameVars();
    registerCommand("", "setvolume", [] {});
    registerCommand("", "setup", [] {});
    registerCommand("", "other", [] {});
    defineGameVar("setx", "", "");
    defineGameVar("zzz", "", "");

    // Matching ignores case while the listing repeats the text as typed. Commands come out sorted:
    // setup precedes setvolume although it was registered later.
    type("SE");
    key("tab");
    EXPECT_EQ(texts(), (std::vector<std::string>{"    Auto Complete For:  SE", "    Commands:", "    setup",
                                                 "    setvolume", "    Variables:", "    setx",
                                                 "    3 Matches For: SE", " "}));
    EXPECT_EQ(console.lines[1]->colour.toString(), "255,205,22,255");
    EXPECT_EQ(console.lines[2]->colour.toString(), "255,255,255,255");
    EXPECT_EQ(console.lines[6]->colour.toString(), "255,205,22,255");
    EXPECT_EQ(console.lines[7]->colour.toString(), "27,209,255,255");
    // With several matches the input takes the last one listed, plus a space.
    EXPECT_EQ(console.input, "setx ");
    EXPECT_EQ(console.matchCount, 3);

    console.clear();
    console.input = "oth";
    key("tab");
    // The listing ends with a line holding one space, so the count is second to last.
    EXPECT_EQ(console.lines[console.lines.size() - 2]->text, "    1 Match For: oth");
    EXPECT_EQ(console.input, "other ");

    // Already complete: the listing shows, the input stays.
    console.clear();
    key("tab");
    EXPECT_EQ(console.input, "other ");
    EXPECT_EQ(console.lines.size(), 6u);

    console.clear();
    console.input = "zz";
    key("tab");
    EXPECT_EQ(console.input, "zzz ");
    console.clear();
    // Without a match not even the heading is printed.
    console.input = "qq";
    key("tab");
    EXPECT_TRUE(console.lines.empty());
    EXPECT_EQ(console.input, "qq");

    // An empty word matches every name: three commands and two variables.
    console.input.clear();
    key("tab");
    EXPECT_EQ(console.lines[console.lines.size() - 2]->text, "    5 Matches For: ");
    EXPECT_EQ(console.input, "zzz ");

    // Only the first word is completed: the words typed after it stay, and a line that would
    // pass the input's length is left alone.
    struct Case { std::string typed; std::string completed; };
    // The last row has 72 characters; turning "oth" into "other" would make 74, too many for the
    // input.
    const Case cases[] = {
        {"oth x 5", "other x 5"},
        {"  oth  x", "  other  x"},
        {"setvol 100", "setvolume 100"},
        {"other x", "other x"},
        {"oth " + std::string(68, 'y'), "oth " + std::string(68, 'y')},
    };
    for (const Case& c : cases) {
        console.input = c.typed;
        key("tab");
        EXPECT_EQ(console.input, c.completed) << c.typed;
    }
}

TEST_F(ConsoleTest, CondumpWritesEveryLine)
{
    TempDir dir;
    // The dumps below use relative names, so they land in the temporary directory. Declared after
    // dir, this object is destroyed before it.
    ScopedWorkingDir cwd(dir.path());
    console.print("first");
    console.printWarning("hidden warning");
    console.printDebug("hidden debug");
    // The echo comes before the dump, so each dump includes the line that asked for it, and the
    // second one holds both.
    enter("condump");
    enter("condump sub.txt");

    std::string text = readFile(dir.file("condump.txt"));
    const std::string label = "TimeStamp: ";
    std::size_t at = text.find(label);
    ASSERT_NE(at, std::string::npos) << text;
    std::size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    at += label.size();
    EXPECT_TRUE(looksLikeCtime(text.substr(at, end - at))) << text;
    // The time differs on each run; a fixed mark lets the rest be compared exactly, hidden warning
    // and debug lines included.
    text.replace(at, end - at, "<time>");
    EXPECT_EQ(text,
              "=== BEGINNING OF CONSOLE DUMP ===\n"
              "TimeStamp: <time>\n"
              "\n\n"
              "first\nhidden warning\nhidden debug\ncondump\n"
              "\n\n"
              "=== END OF CONSOLE DUMP ===\n");
    EXPECT_NE(readFile(dir.file("sub.txt")).find("condump\ncondump sub.txt\n"), std::string::npos);
}

TEST_F(ConsoleTest, CondumpReportsAFailedWrite)
{
    TempDir dir;
    // The parent directories do not exist, and dump does not create them. The failure is reported
    // both on the console and on stdout.
    std::string path = dir.file("no/such/dir/dump.txt");
    StdoutCapture out;
    EXPECT_FALSE(console.dump(path));
    EXPECT_EQ(console.lines.back()->text, "Couldn't write console dump to " + path);
    EXPECT_NE(out.text().find("Couldn't write console dump to " + path), std::string::npos);
    EXPECT_FALSE(fileExists(path));
    EXPECT_TRUE(console.dump(dir.file("ok.txt")));
}

TEST_F(ConsoleTest, QuitTimeAndTester)
{
    int quits = 0;
    // No handler is set yet, so this must pass quietly and leave the count at 0. The upper case
    // one afterwards still finds the command.
    enter("quit");
    console.setQuitHandler([&quits] { ++quits; });
    enter("QUIT");
    EXPECT_EQ(quits, 1);

    console.clear();
    enter("time");
    EXPECT_TRUE(looksLikeCtime(console.lines.back()->text)) << console.lines.back()->text;

    console.clear();
    enter("tester");
    ASSERT_EQ(console.lines.size(), 3u);
    EXPECT_EQ(console.lines[1]->text, "Warning: test warning");
    EXPECT_EQ(console.lines[1]->kind.flags, ConLine::WARNING);
    EXPECT_EQ(console.lines[2]->text, "Debug: some debug output");
    EXPECT_EQ(console.lines[2]->kind.flags, ConLine::DEBUG);
}

TEST_F(ConsoleTest, InitCreatesMissingVariables)
{
    // Takes away the variables SetUp defined, so init has to create them.
    clearGameVars();
    Console fresh;
    StdoutCapture out;
    fresh.init();
    EXPECT_NE(out.text().find("con_showDebug var has no initialised value, creating a new var\n"),
              std::string::npos);
    // The console keeps a pointer to the global variable itself, and lookup ignores case.
    EXPECT_EQ(fresh.con_showDebug, findGameVar("con_showdebug"));
    EXPECT_NE(findCommand("condump"), nullptr);
}

TEST_F(ConsoleTest, AreaHeightClampsTheFraction)
{
    console.screenHeight = 600;
    struct Case { const char* fraction; int height; };
    // The height is the fraction of 600, held between 120 and 598: 0.05 would give 30 and becomes
    // 120, 0.5 gives 300, and 1 stops at 598. Text that is no number ends at the lower bound.
    for (Case c : {Case{"2", 598}, Case{"1", 598}, Case{"0.05", 120}, Case{"0.5", 300}, Case{"abc", 120}}) {
        setGameVar("con_height", c.fraction);
        EXPECT_EQ(console.areaHeight(), c.height) << c.fraction;
    }
}

TEST_F(ConsoleTest, BackgroundTakesConColourWhenChanged)
{
    EXPECT_EQ(console.backgroundColour.toString(), "0,0,0,255");
    setGameVar("con_colour", "10,20,30,40");
    console.applyBackgroundColour();
    EXPECT_EQ(console.backgroundColour.toString(), "10,20,30,40");
    EXPECT_FALSE(console.con_colour->changed);

    // Set behind the variable's back: a second application would show up as 10,20,30,40.
    console.backgroundColour.setRGBA(1, 1, 1, 1);
    console.applyBackgroundColour(); // unchanged variable: left alone
    EXPECT_EQ(console.backgroundColour.toString(), "1,1,1,1");

    // Three components are not accepted as a colour. The flag is cleared all the same, so the bad
    // value is not tried again on the next call.
    setGameVar("con_colour", "5,5,5");
    console.applyBackgroundColour();
    EXPECT_EQ(console.backgroundColour.toString(), "1,1,1,1");
    EXPECT_FALSE(console.con_colour->changed);
}

TEST_F(ConsoleTest, CursorBlinksInTheSecondHalfOfEachSecond)
{
    float ticks = 1000;
    setTickSource([&ticks] { return ticks; });
    // Reset after the source is installed, so that the timer starts from 1000.
    console.cursorTimer.reset();
    struct Step { float at; bool shown; };
    // Counted from 1000, the cursor is hidden at 400 and 500 and shown from 501 up to and
    // including 1000. Then 2400 falls in the first half of the next second and 2600 in its second
    // half.
    for (Step s : {Step{1400, false}, Step{1500, false}, Step{1501, true}, Step{1999, true}, Step{2000, true},
                   Step{2400, false}, Step{2600, true}}) {
        ticks = s.at;
        EXPECT_EQ(console.updateCursor(), s.shown) << s.at;
    }
    EXPECT_FLOAT_EQ(console.cursorTimer.interval, 1000);
}

} // namespace
