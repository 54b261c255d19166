/*
 * Checks how console variables are created, changed, listed, saved as config lines and read back.
 * Variables, commands and pending command text are process-wide state, so the fixture empties them
 * before and after a test. Some tests call the variable functions directly; others put text in the
 * command buffer, execute it, and look at the registry or at the lines the fixture's console
 * received. The save tests close the loop: variables are written to a script in a scratch
 * directory, overwritten in memory, and restored by executing that script.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/console/CommandInterpreter.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "support/TestFiles.h"

namespace {

// Gives a test an empty registry with the script and variable commands in place, plus a console
// whose lines can be read back.
class GameVarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing has to come before the two register calls, since clearCommands would otherwise
        // drop what they add.
        clearCommands();
        clearGameVars();
        commandBuffer.clear();
        registerScriptCommands();
        registerGameVarCommands();
    }

    void TearDown() override
    {
        // Commands registered by a test can capture its locals by reference, as the quit counter
        // below does, so they must not stay behind for a later test.
        clearCommands();
        clearGameVars();
        commandBuffer.clear();
    }

    // Appends to whatever is already waiting in the buffer and executes it before returning, so
    // the caller can check the effects at once.
    void run(const std::string& text)
    {
        commandBuffer += text;
        executeCommandBuffer();
    }

    std::vector<std::string> consoleTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& line : console.lines)
            texts.push_back(line->text);
        return texts;
    }

    // Usage errors and listings from the commands end up here, although no test hands this object
    // to them.
    Console console;
};

TEST_F(GameVarTest, SetValueKeepsAllThreeFormsAndFlagsRealChanges)
{
    GameVar* var = defineGameVar("speed", "ABC", "");
    EXPECT_FALSE(var->changed);
    int calls = 0;
    var->onChange = [&calls](GameVar* changedVar) {
        ++calls;
        EXPECT_EQ(changedVar->name, "speed");
    };

    // Only the letter case differs, so the stored text is replaced but the flag stays down. The
    // callback runs anyway: it reports a set, not a change.
    var->setValue("abc");
    EXPECT_EQ(var->value, "abc");
    EXPECT_FALSE(var->changed);
    EXPECT_EQ(calls, 1);

    // The number is read from the front of the text and the trailing "x" is ignored, giving 2 as
    // the integer and 2.75 as the float.
    var->setValue("2.75x");
    EXPECT_TRUE(var->changed);
    EXPECT_EQ(var->intValue, 2);
    EXPECT_FLOAT_EQ(var->floatValue, 2.75f);
    EXPECT_EQ(calls, 2);

    // The previous set left the flag up; lowering it by hand lets the next check show that
    // setInt(2) does not raise it.
    var->changed = false;
    var->setInt(2);
    EXPECT_FALSE(var->changed); // the int form was already 2
    EXPECT_EQ(var->value, "2");
    EXPECT_FLOAT_EQ(var->floatValue, 2.0f);
    var->setInt(-7);
    // Going from 2 to -7 alters the integer form, so the flag goes up. The count of 4 below is two
    // setValue calls plus two setInt calls, flagged or not.
    EXPECT_TRUE(var->changed);
    EXPECT_EQ(var->value, "-7");
    EXPECT_EQ(calls, 4);
}

TEST_F(GameVarTest, GetGameVarCreatesUndeclaredWithMessage)
{
    defineGameVar("vsync", "1", "wait for the display");
    {
        StdoutCapture out;
        // Lookup ignores case, and finding a declared variable prints nothing.
        EXPECT_EQ(getGameVar("VSync"), findGameVar("vsync"));
        EXPECT_EQ(out.text(), "");
    }
    StdoutCapture out;
    // The message keeps the caller's spelling while the stored name is lower case. The new
    // variable has no type, which also keeps it out of the saved config.
    GameVar* created = getGameVar("NewThing");
    EXPECT_EQ(out.text(), "NewThing var has no initialised value, creating a new var\n");
    EXPECT_EQ(created->name, "newthing");
    EXPECT_EQ(created->value, "");
    EXPECT_EQ(created->intValue, 0);
    EXPECT_FLOAT_EQ(created->floatValue, 0.0f);
    EXPECT_FALSE(created->changed);
    EXPECT_EQ(created->type, GameVar::TYPE_NONE);
    EXPECT_EQ(findGameVar("NEWTHING"), created);
}

TEST_F(GameVarTest, DefineAndSetOnExistingAndMissingNames)
{
    GameVar* var = defineGameVar("Fov", "90", "field of view");
    var->type = GameVar::TYPE_INT;
    // Defining an existing name returns the same object and takes over the value only; the first
    // description stays. Moving from 90 to 75 counts as a change.
    EXPECT_EQ(defineGameVar("fov", "75", "other text"), var);
    EXPECT_EQ(var->description, "field of view");
    EXPECT_EQ(var->value, "75");
    EXPECT_TRUE(var->changed);

    EXPECT_EQ(setGameVar("FOV", "60"), var);
    EXPECT_EQ(var->intValue, 60);

    // Setting an unknown name creates it with the value already in place, so the flag is still
    // down afterwards.
    GameVar* fresh = setGameVar("Brand", "new");
    EXPECT_EQ(fresh->name, "brand");
    EXPECT_EQ(fresh->value, "new");
    EXPECT_EQ(fresh->description, "");
    EXPECT_EQ(fresh->type, GameVar::TYPE_NONE);
    EXPECT_FALSE(fresh->changed);
}

TEST_F(GameVarTest, ToggleFollowsTheIntegerForm)
{
    struct Case { const char* before; const char* after; };
    // A nonzero integer form becomes "0" and zero becomes "1". So "0.5" turns into "1", because
    // its integer form is 0, and "-1" turns into "0".
    for (Case c : {Case{"0.5", "1"}, Case{"2", "0"}, Case{"0", "1"}, Case{"abc", "1"}, Case{"-1", "0"}}) {
        setGameVar("flag", c.before);
        run("toggle FLAG");
        EXPECT_EQ(findGameVar("flag")->value, c.after) << "from " << c.before;
    }
    // Toggling an unknown name must not create it, unlike getGameVar and setGameVar.
    run("toggle nothere");
    EXPECT_EQ(findGameVar("nothere"), nullptr);
}

TEST_F(GameVarTest, SetTypeAcceptsOnlyKnownNames)
{
    GameVar var;
    struct Case { const char* text; int type; };
    // One variable goes through the whole row, so order matters: "bool" and the empty text keep
    // the 3 that "string" set, and the last entry shows the type can still move back to 1.
    for (Case c : {Case{"INT", 1}, Case{"Float", 2}, Case{"string", 3}, Case{"bool", 3}, Case{"", 3}, Case{"int", 1}}) {
        var.setType(c.text);
        EXPECT_EQ(var.type, c.type) << c.text;
    }
}

TEST_F(GameVarTest, ConfigLinesByType)
{
    struct Case { int type; const char* value; const char* line; };
    // Numeric types are written from their parsed form, not their text: "12abc" is saved as 12,
    // and 1234567 is cut to six significant digits. Strings get quotes when they are empty or hold
    // a space, but not for a comma. An untyped variable yields no line.
    const Case cases[] = {
        {GameVar::TYPE_FLOAT, "0.1", "v 0.1"},
        {GameVar::TYPE_FLOAT, "1234567", "v 1.23457e+06"},
        {GameVar::TYPE_FLOAT, "2", "v 2"},
        {GameVar::TYPE_INT, "12abc", "v 12"},
        {GameVar::TYPE_INT, "3.9", "v 3"},
        {GameVar::TYPE_STRING, "a,b", "v a,b"},
        {GameVar::TYPE_STRING, "John Smith", "v \"John Smith\""},
        {GameVar::TYPE_STRING, "", "v \"\""},
        {GameVar::TYPE_NONE, "anything", ""},
    };
    for (const Case& c : cases) {
        GameVar var;
        var.name = "v";
        var.type = c.type;
        var.setValue(c.value);
        EXPECT_EQ(var.toConfigLine(), c.line) << c.value;
    }
}

TEST_F(GameVarTest, WriteGameVarsSection)
{
    // Defined out of order on purpose, because the section is written sorted by name. The untyped
    // made_up sorts between beta and zeta and leaves just the blank line seen there.
    defineGameVar("zeta", "John Smith", "")->setType("string");
    defineGameVar("alpha", "0.1", "")->setType("float");
    getGameVar("made_up");
    defineGameVar("Beta", "7", "")->setType("int");

    std::ostringstream out;
    EXPECT_TRUE(writeGameVars(out));
    EXPECT_EQ(out.str(), "\n\n//variables\n\nalpha 0.1\nbeta 7\n\nzeta \"John Smith\"\n\n");

    std::ostringstream broken;
    // A stream that cannot be written to is reported through the return value.
    broken.setstate(std::ios::badbit);
    EXPECT_FALSE(writeGameVars(broken));
}

// Written as a config line and read back by exec, a string value comes back as it was: the
// line is cut at spaces and ';', ends at "//", and a line end would start a new command.
TEST_F(GameVarTest, StringValuesSurviveTheConfigRoundTrip)
{
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    int quits = 0;
    registerCommand("counts", "quit", [&quits] { ++quits; });
    // The harder entries aim at the quoting itself: a final backslash could swallow the closing
    // quote, and a quote inside the text could end it early and let the quit behind it run.
    const std::vector<std::string> values = {
        "John Smith", "a;quit", "http://example", "a /* b */ c", "\"quoted\"", "say \"a b\"",
        "C:\\dir\\", "\\\"", "", "  padded  ", "tab\there", "x //", "\"", "a\";quit;\"",
        "caf\xc3\xa9 \xe6\x97\xa5", "0,0,0,255",
    };
    for (const std::string& value : values) {
        clearGameVars();
        defineGameVar("playername", value, "")->setType("string");
        std::ostringstream out;
        writeGameVars(out);
        writeFile(dir.file("data/back.txt"), out.str());

        // Without this overwrite the check would pass even if exec restored nothing.
        setGameVar("playername", "Other");
        // The script name is given relative to the data directory, where the file was just
        // written.
        run("exec back.txt");
        EXPECT_EQ(findGameVar("playername")->value, value) << out.str();
    }
    // A declaration file may give names that need the same care.
    for (const std::string name : {"my var", "a;quit", "x//y"}) {
        clearGameVars();
        defineGameVar(name, "5", "")->setType("int");
        std::ostringstream out;
        writeGameVars(out);
        writeFile(dir.file("data/back.txt"), out.str());

        setGameVar(name, "0");
        run("exec back.txt");
        EXPECT_EQ(findGameVar(name)->intValue, 5) << out.str();
    }
    EXPECT_EQ(quits, 0) << "a value ran as a command";

    // A modder's variable named as a command ("quit 0", "map cave") is set, not run, at the
    // next start.
    for (const std::string name : {"quit", "Quit", "exec"}) {
        clearGameVars();
        defineGameVar(name, "7", "")->setType("int");
        std::ostringstream out;
        writeGameVars(out);
        writeFile(dir.file("data/back.txt"), out.str());

        setGameVar(name, "0");
        // With a variable called exec in the registry, the typed exec must still run as a command,
        // while the line inside the file sets the variable.
        run("exec back.txt");
        EXPECT_EQ(findGameVar(name)->intValue, 7) << out.str();
    }
    EXPECT_EQ(quits, 0) << "a variable's config line ran the command of its name";
}

TEST_F(GameVarTest, LoadGameVarsFromRealXml)
{
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    writeFile(dir.file("data/gamevars.xml"),
              "<?xml version=\"1.0\"?>\n"
              "<gamevars>\n"
              "  <var name=\"Gravity\" value=\"9.5\" description=\"pull down\" type=\"FLOAT\"/>\n"
              "  <!-- comments are not records -->\n"
              "  <anything name=\"lives\" value=\"3\" description=\"tries\" type=\"int\"/>\n"
              "  <var name=\"NoType\" value=\"x\" description=\"untyped\"/>\n"
              "  <var name=\"bare\"/>\n"
              "  <var value=\"7\" type=\"int\"/>\n"
              "  <var name=\"\" value=\"8\" type=\"int\"/>\n"
              "  <var name=\"Flag\" value=\"1\" type=\"bool\"/>\n"
              "</gamevars>\n");
    StdoutCapture out;
    // The element name does not matter, as the "anything" record shows; the attributes decide what
    // is loaded. Problems are printed to standard output, hence the capture.
    loadGameVars("data/gamevars.xml");
    std::string printed = out.text();

    GameVar* gravity = findGameVar("gravity");
    ASSERT_NE(gravity, nullptr);
    EXPECT_EQ(gravity->name, "gravity");
    EXPECT_FLOAT_EQ(gravity->floatValue, 9.5f);
    EXPECT_EQ(gravity->description, "pull down");
    EXPECT_EQ(gravity->type, GameVar::TYPE_FLOAT);
    EXPECT_FALSE(gravity->changed);
    EXPECT_EQ(findGameVar("lives")->type, GameVar::TYPE_INT);
    EXPECT_EQ(findGameVar("lives")->intValue, 3);
    ASSERT_NE(findGameVar("notype"), nullptr);
    EXPECT_EQ(findGameVar("notype")->type, GameVar::TYPE_NONE);
    EXPECT_EQ(findGameVar("bare")->value, "");
    EXPECT_EQ(findGameVar("bare")->description, "");

    EXPECT_NE(printed.find("ERROR: no type defined in gamevars.xml for gamevar: NoType\n"), std::string::npos);
    EXPECT_NE(printed.find("ERROR: no type defined in gamevars.xml for gamevar: bare\n"), std::string::npos);
    EXPECT_EQ(printed.find("gamevar: Gravity"), std::string::npos);
    EXPECT_NE(printed.find("ERROR: a gamevar without a name in data/gamevars.xml is skipped (value \"7\")\n"),
              std::string::npos);
    EXPECT_EQ(findGameVar(""), nullptr) << "a nameless variable would write a bare value as a config line";
    // A type the game does not know leaves the variable untyped, so it is never saved: said.
    EXPECT_EQ(findGameVar("flag")->type, GameVar::TYPE_NONE);
    EXPECT_NE(printed.find("ERROR: gamevar Flag in data/gamevars.xml has the type \"bool\", which is none of int, "
                           "float and string; it is not saved in the config\n"),
              std::string::npos) << printed;
    // Gravity, lives, notype, bare and flag remain; the record without a name and the one with an
    // empty name are both left out.
    EXPECT_EQ(gameVarRegistry.size(), 5u);

    // Loading again only takes the values; descriptions stay.
    writeFile(dir.file("data/more.xml"),
              "<r><v name=\"gravity\" value=\"1\" description=\"new\" type=\"int\"/></r>");
    loadGameVars("data/more.xml");
    EXPECT_EQ(gravity->value, "1");
    EXPECT_EQ(gravity->description, "pull down");
    // The type follows the newer file as well, from float to int. The pointer taken after the
    // first load is still good because the entry is updated in place.
    EXPECT_EQ(gravity->type, GameVar::TYPE_INT);
}

TEST_F(GameVarTest, LoadGameVarsMissingFile)
{
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    StdoutCapture out;
    loadGameVars("data/nothere.xml");
    EXPECT_NE(out.text().find("Could not load gamevars file: data/nothere.xml\n"), std::string::npos);
    // A missing file costs a message and leaves the registry as it was, here empty.
    EXPECT_TRUE(gameVarRegistry.empty());
}

TEST_F(GameVarTest, SetAndToggleUsage)
{
    run("set onlyname");
    run("toggle");
    // The surplus "c" is ignored rather than refused, so this call adds no usage line and a
    // becomes "b".
    run("set a b c");
    EXPECT_EQ(consoleTexts(), (std::vector<std::string>{"Invalid Usage! Proper Usage: set varname value",
                                                       "Invalid Usage! Proper Usage: toggle varname"}));
    EXPECT_EQ(findGameVar("a")->value, "b");
    EXPECT_EQ(findGameVar("onlyname"), nullptr);
}

TEST_F(GameVarTest, ListVariablesWithPrefix)
{
    defineGameVar("con_height", "0.5", "console height");
    defineGameVar("con_colour", "0,0,0,255", "console colour");
    defineGameVar("gravity", "9", "pull");
    run("listvars con_h");
    EXPECT_EQ(consoleTexts(), (std::vector<std::string>{"    Variable Listings", "    varname = value : description",
                                                       "    con_height = 0.5 : console height",
                                                       "    Found 1 Variables"}));
    EXPECT_EQ(console.lines[0]->colour.toString(), "255,205,22,255");
    EXPECT_EQ(console.lines[1]->colour.toString(), "255,255,255,255");

    console.clear();
    // The prefix is compared with case, unlike name lookup: stored names are lower case, so "CON"
    // matches none of them.
    run("listvars CON");
    EXPECT_EQ(console.lines.back()->text, "    Found 0 Variables");
    console.clear();
    run("listvars");
    EXPECT_EQ(console.lines.back()->text, "    Found 3 Variables");
    // Two heading lines come first, so index 2 is the first variable. It is con_colour, though
    // con_height was defined earlier, because the listing is sorted by name.
    EXPECT_EQ(console.lines[2]->text, "    con_colour = 0,0,0,255 : console colour");
}

} // namespace
