/*
 * Feeds command text to the interpreter through the global commandBuffer and compares which
 * handlers ran, with which arguments, and what the console printed. Recording commands write each
 * run to a log, so one string shows how a buffer was split into commands and words. The command
 * registry, the variables, the buffer and the current console are global, so each test starts and
 * ends by clearing the first three and owns its console. The later tests run script files from a
 * scratch directory through the exec command.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/console/CommandInterpreter.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/resources/ResourceManager.h"
#include "support/TestFiles.h"

namespace {

// Copies the texts without their colours, so the result stays valid after the console is cleared
// or gone.
std::vector<std::string> consoleTexts(const Console& console)
{
    std::vector<std::string> texts;
    for (const auto& line : console.lines)
        texts.push_back(line->text);
    return texts;
}

// Registers recording commands; each run logs "name(arg,arg)" with the name as typed.
class InterpreterTest : public ::testing::Test {
protected:
    // The registry keeps the first registration of a name, so a command left from elsewhere would
    // block the recorder of that name. Here "set" is a recorder too: it logs its arguments and
    // changes no variable.
    void SetUp() override
    {
        clearCommands();
        clearGameVars();
        commandBuffer.clear();
        for (const char* name : {"a", "b", "c", "d", "x", "bind", "set"})
            registerCommand("records itself", name, [this] { record(); });
    }

    // The recorders hold a pointer to this fixture, so they must be gone before it is.
    void TearDown() override
    {
        clearCommands();
        clearGameVars();
        commandBuffer.clear();
    }

    // Reads the interpreter's global parse state, so it is meaningful only while a command runs.
    // Argument 0 is the first word after the name; an empty argument shows as nothing before its
    // comma, as in "a(,b)".
    void record()
    {
        std::string entry = commandName + "(";
        for (int i = 0; i < commandArgCount; ++i)
            entry += (i ? "," : "") + getCommandArg(i);
        log.push_back(entry + ")");
    }

    // Appends instead of assigning, as text left behind by an earlier run would then show up in
    // the next one.
    void run(const std::string& text)
    {
        commandBuffer += text;
        executeCommandBuffer();
    }

    // Becomes the console that prints go to as soon as it is constructed.
    Console console;
    std::vector<std::string> log;
};

// One buffer with the log entries and console lines it must produce, both in order.
struct BufferCase {
    const char* buffer;
    std::vector<std::string> runs;
    std::vector<std::string> consoleLines;
};

// Names the case by its buffer in test listings instead of its raw bytes.
void PrintTo(const BufferCase& c, std::ostream* os)
{
    *os << "'" << c.buffer << "'";
}

class CommandBufferCases : public InterpreterTest, public ::testing::WithParamInterface<BufferCase> {};

// Runs both tables. In the one for quotes, a closing quote ends the word even without a space, so
// "b"c gives two arguments. A quote inside a word does not open anything, so b"c d" splits at the
// space and keeps both quotes.
TEST_P(CommandBufferCases, RunsTheExpectedCommands)
{
    const BufferCase& c = GetParam();
    run(c.buffer);
    EXPECT_EQ(log, c.runs) << "buffer: '" << c.buffer << "'";
    EXPECT_EQ(consoleTexts(console), c.consoleLines) << "buffer: '" << c.buffer << "'";
    EXPECT_TRUE(commandBuffer.empty());
}

INSTANTIATE_TEST_SUITE_P(Language, CommandBufferCases, ::testing::Values(
    BufferCase{"  set   gravity   5  ", {"set(gravity,5)"}, {}},
    BufferCase{"\t\n a b \n\t", {"a(b)"}, {}},
    BufferCase{"SET gravity 5", {"SET(gravity,5)"}, {}},
    BufferCase{"a; b c;d", {"a()", "b(c)", "d()"}, {}},
    BufferCase{"bind k +attack; +jump", {"bind(k,+attack;,+jump)"}, {}},
    BufferCase{"BIND k +a;+b", {"BIND(k,+a)"}, {"Unknown Command: +b"}},
    BufferCase{"x; bind k y", {"x()", "bind(k,y)"}, {}},
    BufferCase{"a // b; c", {"a()"}, {}},
    BufferCase{"// a", {}, {}},
    BufferCase{"a /* b; c */ d", {"a(d)"}, {}},
    BufferCase{"a /*/ b", {"a(b)"}, {}},
    BufferCase{"a /**//b", {"a(/b)"}, {}},
    BufferCase{"a /* b; c", {"a()"}, {}},
    BufferCase{"a /", {"a(/)"}, {}},
    BufferCase{"a;;b", {"a()", "b()"}, {}},
    BufferCase{"a; ;b", {"a()", "b()"}, {"Unknown Command: "}},
    BufferCase{"a\tb", {}, {"Unknown Command: a\tb"}},
    BufferCase{"zz top", {}, {"Unknown Command: zz"}},
    BufferCase{"ZZ", {}, {"Unknown Command: ZZ"}},
    BufferCase{"   ", {}, {}},
    BufferCase{"", {}, {}}));

// A word in quotes keeps its spaces, ';' and comment openers; a '"' that nothing closes is an
// ordinary character (the key named '"').
INSTANTIATE_TEST_SUITE_P(Quotes, CommandBufferCases, ::testing::Values(
    BufferCase{"set name \"John  Smith\"", {"set(name,John  Smith)"}, {}},
    BufferCase{"set a \"x;quit\"; b", {"set(a,x;quit)", "b()"}, {}},
    BufferCase{"a \"http://x /* y\" // c", {"a(http://x /* y)"}, {}},
    BufferCase{"a \"\" b", {"a(,b)"}, {}},
    BufferCase{"a \"say \\\"hi\\\"\" \"c:\\\\\"", {"a(say \"hi\",c:\\)"}, {}},
    BufferCase{"a \"b\"c", {"a(b,c)"}, {}},
    BufferCase{"a b\"c d\"", {"a(b\"c,d\")"}, {}},
    BufferCase{"bind \" +attack", {"bind(\",+attack)"}, {}},
    BufferCase{"a \"b; c", {"a(\"b)", "c()"}, {}},
    BufferCase{"a \\\"b c\"", {"a(\\\"b,c\")"}, {}}));

TEST_F(InterpreterTest, UnknownCommandAlsoGoesToStandardOutput)
{
    // The capture has to exist before the command prints.
    StdoutCapture out;
    run("nosuch 1 2");
    EXPECT_EQ(out.text(), "Unknown Command: nosuch\n");
}

TEST_F(InterpreterTest, VariableNameAsCommandPrintsOrSets)
{
    defineGameVar("gravity", "9.8", "pull");
    {
        StdoutCapture out;
        run("Gravity");
        EXPECT_EQ(out.text(), "gravity = 9.8\n");
    }
    EXPECT_EQ(consoleTexts(console), std::vector<std::string>{"gravity = 9.8"});

    // The lookup ignores case, and the first argument becomes the value; the 6 is ignored.
    run("GRAVITY 5 6");
    EXPECT_EQ(findGameVar("gravity")->value, "5");
    EXPECT_TRUE(log.empty());
}

TEST_F(InterpreterTest, CommandWinsOverVariableOfSameName)
{
    defineGameVar("a", "1", "");
    // Commands are looked up before variables, so the variable keeps its value.
    run("a 2");
    EXPECT_EQ(log, std::vector<std::string>{"a(2)"});
    EXPECT_EQ(findGameVar("a")->value, "1");
}

TEST_F(InterpreterTest, RegistryKeepsFirstRegistrationAndIgnoresCase)
{
    int calls = 0;
    GameCommand* first = registerCommand("first", "Mixed", [&calls] { ++calls; });
    // The second call gets the existing command back; its description and handler are dropped. The
    // name is stored in lower case, which lets any spelling find it.
    GameCommand* second = registerCommand("second", "MIXED", [] { FAIL() << "replaced"; });
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->name, "mixed");
    EXPECT_EQ(first->description, "first");
    EXPECT_EQ(findCommand("mIxEd"), first);
    run("MiXeD");
    EXPECT_EQ(calls, 1);

    std::vector<std::string> names;
    forEachCommand([&names](const std::string& name) { names.push_back(name); });
    // Names come in alphabetical order: the seven recorders and "mixed".
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "bind", "c", "d", "mixed", "set", "x"}));

    clearCommands();
    EXPECT_EQ(findCommand("mixed"), nullptr);
}

TEST_F(InterpreterTest, MissingArgumentThrowsOutOfRange)
{
    // Parsing alone fills the arguments without running anything, so "cmd" need not be registered.
    // Valid indexes go from 0 to the count minus 1, here just 0.
    parseCommandLine("cmd one");
    EXPECT_EQ(getCommandArg(0), "one");
    EXPECT_THROW(getCommandArg(1), std::out_of_range);
    EXPECT_THROW(getCommandArg(-1), std::out_of_range);
}

TEST_F(InterpreterTest, BufferIsEmptiedWhenAHandlerThrows)
{
    registerCommand("", "boom", [] { throw std::out_of_range("boom"); });
    // The exception drops the whole buffer, including the "a" after the failing command. If the
    // text stayed, the next run would append to it and hit the same failure again.
    commandBuffer = "boom; a";
    EXPECT_THROW(executeCommandBuffer(), std::out_of_range);
    EXPECT_TRUE(commandBuffer.empty());
    EXPECT_TRUE(log.empty());

    run("b");
    EXPECT_EQ(log, std::vector<std::string>{"b()"});
}

TEST_F(InterpreterTest, HandlerMayClearTheRegistryWhileRunning)
{
    // The handler clears the registry that holds its own command, so the interpreter must get
    // through the rest of the call without that entry. The "a" that follows is looked up
    // afterwards and is no longer found.
    registerCommand("", "wipe", [] { clearCommands(); });
    run("wipe; a");
    EXPECT_EQ(findCommand("wipe"), nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(InterpreterTest, ListCommandsFiltersByCaseSensitivePrefix)
{
    registerScriptCommands();
    run("listcmds se");
    std::vector<std::string> expected{"    Command Listings", "    cmdname : description",
                                      "    set : records itself", "    Found 1 Commands"};
    EXPECT_EQ(consoleTexts(console), expected);
    EXPECT_EQ(console.lines[0]->colour.toString(), "255,205,22,255");
    EXPECT_EQ(console.lines[1]->colour.toString(), "255,255,255,255");
    EXPECT_EQ(console.lines[3]->colour.toString(), "255,205,22,255");

    console.clear();
    // Names are stored in lower case, so an upper-case prefix matches none of them.
    run("listcmds SE");
    EXPECT_EQ(console.lines.back()->text, "    Found 0 Commands");

    console.clear();
    run("listcmds");
    // Seven recorders plus the two script commands, listcmds and exec. Two heading lines come
    // first, so the sorted names start at index 2 and exec, the sixth of them, is at index 7.
    EXPECT_EQ(console.lines.back()->text, "    Found 9 Commands");
    EXPECT_EQ(console.lines[2]->text, "    a : records itself");
    EXPECT_EQ(console.lines[7]->text, "    exec : execute a script file");
}

TEST_F(InterpreterTest, PrintsGoToTheNewestConsoleAlive)
{
    std::vector<std::string> before = consoleTexts(console);
    std::string said;
    {
        // A second console takes over while it lives, and nothing is left pointing at it afterwards.
        Console other;
        run("zz");
        ASSERT_EQ(other.lines.size(), 1u);
        // Copied out, because the line goes away with its console at the end of the block.
        said = other.lines[0]->text;
        EXPECT_EQ(consoleTexts(console), before);
    }
    EXPECT_EQ(Console::instance(), &console);
    run("zz");
    before.push_back(said);
    EXPECT_EQ(consoleTexts(console), before);
}

// Scripts under data/ in a scratch working directory.
class ExecTest : public InterpreterTest {
protected:
    // The base class registers a recorder for "set", which would keep the real command out. The
    // registry is therefore cleared and the real commands go in first; the recorders added after
    // them leave out "set", so scripts here do change variables.
    void SetUp() override
    {
        InterpreterTest::SetUp();
        clearCommands();
        registerScriptCommands();
        registerGameVarCommands();
        for (const char* name : {"a", "b", "c", "d", "bind"})
            registerCommand("records itself", name, [this] { record(); });
        cwd.emplace(dir.path());
    }

    void script(const std::string& name, const std::string& text) { writeFile(dir.file("data/" + name), text); }

    // Declared before cwd, so it is destroyed after it: the working directory is put back before
    // the scratch directory goes.
    TempDir dir;
    std::optional<ScopedWorkingDir> cwd;
};

TEST_F(ExecTest, RunsEachLineAsItsOwnBuffer)
{
    // The trailing comment hides "; b" but ends with its line, and blank or comment-only lines run
    // nothing. The bind line keeps its ';' because it starts a buffer of its own.
    script("s.txt",
           "a 1 // trailing comment; b\n"
           "\n"
           "/* whole line */\n"
           "b; c 2\n"
           "bind k +x; +y\n"
           "d /* c */ 3\n");
    run("exec s.txt");
    EXPECT_EQ(log, (std::vector<std::string>{"a(1)", "b()", "c(2)", "bind(k,+x;,+y)", "d(3)"}));
    EXPECT_EQ(consoleTexts(console), (std::vector<std::string>{"Found: data/s.txt", "executed data/s.txt"}));
}

TEST_F(ExecTest, CommandsAfterExecInTheSameBufferAreNotRun)
{
    script("other.txt", "b\n");
    // An exec throws away what is left of the buffer it stands in, so "c" and the "a" typed after
    // it do not run. The "d" does, as the next line of the script is a new buffer.
    script("outer.txt", "exec other.txt; c\nd\n");
    run("exec outer.txt; a");
    EXPECT_EQ(log, (std::vector<std::string>{"b()", "d()"}));
}

TEST_F(ExecTest, UnreadableOrEmptyScriptsAndMissingArgument)
{
    script("empty.txt", "");
    // A directory stands in for something that exists under the name but cannot be read as a
    // script. It gets the same message as an absent or empty file, and none of the three prints
    // "Found".
    std::filesystem::create_directories(dir.file("data/adir.txt"));
    run("exec missing.txt");
    run("exec empty.txt");
    run("exec adir.txt");
    run("exec");
    EXPECT_EQ(consoleTexts(console), (std::vector<std::string>{
        "Couldn't exec data/missing.txt", "Couldn't exec data/empty.txt", "Couldn't exec data/adir.txt",
        "Usage: exec <filename>", "e.g.: exec config.cfg"}));
}

TEST_F(ExecTest, CarriageReturnsAtLineEndsAreStripped)
{
    // A CR left in place would end up in the variable's value and the last argument, and would
    // turn the blank line into an unknown command.
    script("crlf.txt", "set name John\r\nbind k +attack\r\n\r\na\r\n");
    run("exec crlf.txt");
    EXPECT_EQ(findGameVar("name")->value, "John");
    EXPECT_EQ(log, (std::vector<std::string>{"bind(k,+attack)", "a()"}));
}

// Old Mac editors end lines with a CR alone: every line must still run as its own, with its
// own line number, not the whole file as one command.
TEST_F(ExecTest, ACarriageReturnAloneEndsALineToo)
{
    script("cr.txt", "set name John\rbind k +attack;+b\r\ra\r\nzz\r");
    run("exec cr.txt");
    EXPECT_EQ(findGameVar("name")->value, "John");
    EXPECT_EQ(log, (std::vector<std::string>{"bind(k,+attack;+b)", "a()"}));
    EXPECT_EQ(consoleTexts(console), (std::vector<std::string>{
        "Found: data/cr.txt", "Unknown Command: zz (data/cr.txt line 5)", "executed data/cr.txt"}));
}

// A script saved as UTF-16 is refused once, by name, instead of a report of a damaged line
// for each of its lines.
TEST_F(ExecTest, AUtf16ScriptIsRefusedByName)
{
    // The length is given because the text contains zero bytes, at the first of which a plain
    // literal would be cut off.
    script("wide.txt", std::string("\xFF\xFE" "a\0\n\0b\0\n\0", 10));
    StdoutCapture capture;
    run("exec wide.txt");
    const std::string message =
        "Couldn't exec data/wide.txt: the file is UTF-16 text, which the game cannot read; save it as UTF-8";
    EXPECT_EQ(consoleTexts(console), std::vector<std::string>{message});
    EXPECT_NE(capture.text().find(message), std::string::npos);
    EXPECT_TRUE(log.empty());
}

// Windows editors start a UTF-8 file with a byte-order mark; it must not become part of the
// first command's name (which would then be unknown, with the mark invisible in the message).
TEST_F(ExecTest, ByteOrderMarkBeforeTheFirstLineIsSkipped)
{
    // The literal is split after the mark because a hex escape would otherwise take the "b" of
    // "bind" as another digit. The mark is skipped at the start of the file alone; the one on the
    // second line stays an ordinary argument.
    script("bom.txt", "\xEF\xBB\xBF" "bind k +a;+b\r\na \xEF\xBB\xBF\r\n");
    run("exec bom.txt");
    EXPECT_EQ(log, (std::vector<std::string>{"bind(k,+a;+b)", "a(\xEF\xBB\xBF)"}));
    for (const std::string& text : consoleTexts(console))
        EXPECT_EQ(text.find("Unknown Command"), std::string::npos) << text;
}

// A config damaged by a crash or a bad disk (zero bytes, a line of junk) loses only the bad
// lines, and each is reported with its file and line, also from a script it runs.
TEST_F(ExecTest, ADamagedScriptLosesOnlyItsBadLinesAndNamesThem)
{
    script("inner.txt", "yy\n");
    using namespace std::string_literals;
    script("s.txt", "a 1\n\xC3\x28zz top\nb\0\0\0 x\n\nc\nexec inner.txt\nd\n"s);
    run("exec s.txt");
    // Typed after the script has ended, so its message must carry no file and line.
    run("zz");
    EXPECT_EQ(log, (std::vector<std::string>{"a(1)", "c()", "d()"}));
    EXPECT_EQ(consoleTexts(console), (std::vector<std::string>{
        "Found: data/s.txt", "Unknown Command: \xC3\x28zz (data/s.txt line 2)",
        "Skipped a damaged line (zero bytes) (data/s.txt line 3)", "Found: data/inner.txt",
        "Unknown Command: yy (data/inner.txt line 1)", "executed data/inner.txt", "executed data/s.txt",
        "Unknown Command: zz"}));
}

// A picture or other binary file copied over config.txt is thousands of junk lines; the console
// shows the first twenty and how many more there were, and the good lines still run.
TEST_F(ExecTest, AJunkFileReportsItsFirstBadLinesAndCountsTheRest)
{
    std::string junk;
    // The good line "a" follows junk25, past the point where reports stop, which shows that
    // running goes on.
    for (int i = 1; i <= 30; ++i)
        junk += "junk" + std::to_string(i) + (i == 25 ? "\na\n" : "\n");
    script("junk.txt", junk);
    run("exec junk.txt");
    EXPECT_EQ(log, (std::vector<std::string>{"a()"}));
    const std::vector<std::string> texts = consoleTexts(console);
    // "Found", twenty reports, the summary and "executed" make 23. With "Found" at index 0, junk20
    // is at index 20, and 30 - 20 = 10 lines are left for the summary.
    ASSERT_EQ(texts.size(), 23u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[20], "Unknown Command: junk20 (data/junk.txt line 20)");
    EXPECT_EQ(texts[21], "... and 10 more lines of data/junk.txt that could not be run");
}

TEST_F(ExecTest, SelfExecStopsAtDepthLimitNamingTheScript)
{
    script("self.txt", "a\nexec self.txt\n");
    StdoutCapture out;
    run("exec self.txt");
    std::string printed = out.text();

    // Each of the 16 permitted levels logs "a" once before it runs the script again; the next
    // level is refused. The levels then finish one by one, so the last line is an "executed".
    EXPECT_EQ(log.size(), static_cast<std::size_t>(maxExecDepth));
    int refusals = 0;
    for (const std::string& text : consoleTexts(console))
        if (text.rfind("Couldn't exec data/self.txt: ", 0) == 0)
            ++refusals;
    EXPECT_EQ(refusals, 1);
    EXPECT_NE(printed.find("Couldn't exec data/self.txt: scripts nested deeper than 16"), std::string::npos);
    EXPECT_EQ(console.lines.back()->text, "executed data/self.txt");
}

TEST_F(ExecTest, MutualExecStopsToo)
{
    script("ping.txt", "exec pong.txt\n");
    script("pong.txt", "a\nexec ping.txt\n");
    run("exec ping.txt");
    // Just pong.txt logs, and it is every second level: 16 / 2 = 8.
    EXPECT_EQ(log.size(), static_cast<std::size_t>(maxExecDepth / 2));
    // Depth is counted again from zero afterwards.
    log.clear();
    script("one.txt", "b\n");
    run("exec one.txt");
    EXPECT_EQ(log, std::vector<std::string>{"b()"});
}

TEST_F(ExecTest, ScriptsThatExecThemselvesOverAndOverStopAtABudget)
{
    // Three execs a line below the depth limit would run 3^16 scripts.
    script("fan.txt", "a\nexec fan.txt\nexec fan.txt\nexec fan.txt\n");
    StdoutCapture out;
    run("exec fan.txt");
    // Each script that runs logs "a" once, so the log's size is the number of scripts, the
    // outermost included. Later execs in the levels still open are refused too, but the message
    // appears once.
    EXPECT_EQ(log.size(), static_cast<std::size_t>(maxScriptsPerExec));
    int refusals = 0;
    for (const std::string& text : consoleTexts(console))
        if (text == "Couldn't exec data/fan.txt: more than 256 scripts run by one exec (do scripts exec each other "
                    "again and again?)")
            ++refusals;
    EXPECT_EQ(refusals, 1);
    EXPECT_NE(out.text().find("more than 256 scripts run by one exec"), std::string::npos);
    // The next exec has the whole budget again.
    log.clear();
    script("one.txt", "b\n");
    run("exec one.txt");
    EXPECT_EQ(log, std::vector<std::string>{"b()"});
}

TEST_F(ExecTest, ScriptFromDataZip)
{
    TempDir staging;
    writeFile(staging.file("data/zipped.txt"), "set fromzip yes\nb 7\n");
    std::string zipPath = dir.file("data.zip");
    // The archive is built from inside the staging directory, so that its entries are named
    // "data/..." as exec asks for them. This needs a shell and the zip program.
    std::string cmd = "cd '" + staging.path() + "' && zip -q -r '" + zipPath + "' data";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // With no such file on disk, the script can come from nowhere but the archive.
    ASSERT_FALSE(fileExists(dir.file("data/zipped.txt")));

    {
        // The global manager opened "data.zip" of the original working directory; put that back after.
        struct ArchiveRestore {
            std::optional<ScopedWorkingDir>& cwd;
            // The order matters: the scratch archive is closed, then the original working
            // directory is restored, and the relative name "data.zip" is opened last so that it is
            // found there. As a destructor it runs however the block is left, which later tests
            // using the global manager rely on.
            ~ArchiveRestore()
            {
                resourceManager.closeArchives();
                cwd.reset();
                resourceManager.addArchive("data.zip");
            }
        } restore{cwd};
        resourceManager.closeArchives();
        resourceManager.addArchive(zipPath);
        run("exec zipped.txt");
    }

    ASSERT_NE(findGameVar("fromzip"), nullptr);
    EXPECT_EQ(findGameVar("fromzip")->value, "yes");
    EXPECT_EQ(log, std::vector<std::string>{"b(7)"});
    EXPECT_EQ(console.lines.front()->text, "Found: data/zipped.txt");
}

} // namespace
