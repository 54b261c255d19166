/*
 * Exercises the level and save-game reader against a real run directory and the global Game. Small
 * builders turn object descriptions into XML text. The fixture writes that text under maps/ or
 * parses it directly, and hands it to readLevelObject, loadLevelFile, writeLevelObjects or
 * loadSavedLevel. What comes out is judged by the resulting bodies, the console lines, the
 * captured standard output and a shared event log that the recording bodies fill. Because
 * gameInstance and eventLog outlive a single test, the fixture resets them on both sides of each
 * test, and tests that load more than once call resetWorld in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/app/LevelFile.h"
#include "core/console/ConLine.h"
#include "core/console/Console.h"
#include "core/console/GameVar.h"
#include "core/resources/FileOps.h"
#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "core/world/Body.h"
#include "core/world/BodyFactory.h"
#include "core/world/QuadTree.h"
#include "support/TestFiles.h"

namespace {

// What the recording bodies saw, in the order they saw it.
std::vector<std::string> eventLog;

// Test object kind: logs its life-cycle calls and keeps a piece of runtime state of its own.
class RecordingBody : public Body {
public:
    // The counter is borrowed, not owned. Passing null, as the bodies built on the stack do, means
    // their deletion is not counted.
    RecordingBody(const std::string& typeName, bool entityByDefault, bool clamps, int* deletions = nullptr)
        : deleted(deletions)
    {
        type = typeName;
        entity = entityByDefault;
        clampTexture = clamps;
    }
    ~RecordingBody() override
    {
        // Prototypes and the instances made from them share one counter, so a test can tell that a
        // skipped object was really deleted and not just dropped.
        if (deleted)
            ++*deleted;
    }
    // The new instance takes the type, the two flags and the counter. Runtime state such as
    // charge, seen or onResolve starts at its defaults, so nothing recorded on one body shows up
    // on another.
    Body* newInstance() const override { return new RecordingBody(type, entity, clampTexture, deleted); }

    void setParams(const std::map<std::string, std::string>& levelParams) override
    {
        // The snapshots below are taken at the moment of the call. They let a test prove that the
        // corners are already in place while the position is not yet set.
        Body::setParams(levelParams);
        posAtSetParams = pos;
        cornersAtSetParams = worldVertices.size();
        seen = levelParams;
        ++setParamsCalls;
    }
    void resolveLinks() override
    {
        // The entry is logged and the targets are counted before the hook runs, so whatever the
        // hook does cannot change what this call reports.
        eventLog.push_back("resolveLinks:" + idname);
        targetsAtResolve = targetBodies.size();
        if (onResolve)
            onResolve(this);
    }
    void init() override
    {
        eventLog.push_back("init:" + idname);
        targetsAtInit = targetBodies.size();
    }
    void applyStartState() override { eventLog.push_back("start:" + idname); }
    void syncState() override { eventLog.push_back("sync:" + idname); }
    void postInit() override { eventLog.push_back("postInit:" + idname); }
    void writeState(TiXmlElement* custom) override
    {
        // The base state goes into the same "custom" element, so charge sits beside position and
        // velocity there, and readState takes them back in the same order.
        Body::writeState(custom);
        setIntAttribute(custom, "charge", charge);
    }
    void readState(TiXmlElement* custom) override
    {
        Body::readState(custom);
        charge = getIntAttribute(custom, "charge");
    }

    int* deleted;
    // Starts at a value the reader would not produce for an unplaced body. If setParams were not
    // called, the comparison with 0,0,0 would fail instead of passing by luck.
    Vector posAtSetParams{-1, -1, -1};
    size_t cornersAtSetParams = 0;
    std::map<std::string, std::string> seen;
    int setParamsCalls = 0;
    // 99 marks a call that has not happened. The tests expect 0 or 1 here, so a missing
    // resolveLinks or init cannot look like an empty target list.
    size_t targetsAtResolve = 99;
    size_t targetsAtInit = 99;
    int charge = 0;
    // Optional hook run from resolveLinks, which lets a test look at the world halfway through
    // linking.
    std::function<void(RecordingBody*)> onResolve;
};

using Params = std::map<std::string, std::string>;

// Every "params" attribute the reader requires, with ordinary values.
Params fullParams()
{
    // "entity" is not in this list because it is optional: an object without it keeps its class
    // default. brokenLevels removes each entry in turn and expects the object to be skipped, so
    // adding an optional attribute here would break that loop.
    return {{"targets", ""},        {"solid", "true"},    {"outlined", "true"}, {"outlinecolour", "10,20,30,255"},
            {"outlinewidth", "1"},  {"texhscale", "1"},   {"texhshift", "0"},   {"texvscale", "1"},
            {"texvshift", "0"},     {"texrotate", "0"},   {"texture", ""},      {"textured", "false"},
            {"visible", "true"},    {"z-shift", "0"},     {"mass", "0"}};
}

// One "v" element's attributes.
std::string corner(float x, float y, const std::string& colour = "255,255,255,255", const std::string& tex = "")
{
    // std::to_string writes six decimals, so corner(4, 0) gives origin="4.000000,0.000000". Tests
    // that need a shorter or odd text, such as a one-number origin, write the attribute by hand.
    std::string text = "origin=\"" + std::to_string(x) + "," + std::to_string(y) + "\" colour=\"" + colour + "\"";
    // An empty text leaves the attribute out altogether. That differs from a malformed one: a
    // corner without it adds no texture coordinate, while a malformed one adds 0,0.
    if (!tex.empty())
        text += " texcoords=\"" + tex + "\"";
    return text;
}

// Corners run counter-clockwise from the low corner: square(20, 0, 10) gives 20,0 then 30,0 then
// 30,10 then 20,10. Index 1 is therefore the corner at the larger x, which some tests rely on.
std::vector<std::string> square(float x, float y, float side)
{
    return {corner(x, y), corner(x + side, y), corner(x + side, y + side), corner(x, y + side)};
}

// A convex polygon of n corners round (100, 100), counter-clockwise.
std::vector<std::string> roundCorners(int n)
{
    std::vector<std::string> corners;
    for (int i = 0; i < n; ++i) {
        // The angle stops short of a full turn, so the first corner is not repeated at the end.
        // For n = 4 the corners are 140,100, then 100,140, then 60,100, then 100,60.
        const double a = 2.0 * M_PI * i / n;
        corners.push_back(corner(static_cast<float>(100 + 40 * std::cos(a)), static_cast<float>(100 + 40 * std::sin(a))));
    }
    return corners;
}

// Editable description of one object. A default one is complete and valid, so a test changes just
// the part it is about and objectXml renders the result.
struct LevelObjectText {
    std::string type = "probe";
    std::string idname = "obj";
    bool hasParams = true;
    Params params = fullParams();
    std::vector<std::string> corners = square(0, 0, 10);
    // A list of pairs and not a map, so that the same name can be written twice in a chosen order.
    std::vector<std::pair<std::string, std::string>> attributes;

    // Sets a new attribute or overwrites an existing one. Both this and at() return a reference to
    // the object itself, so a chain begun on a temporary has to be copied within the same
    // expression, as the callers do.
    LevelObjectText& with(const std::string& name, const std::string& value) { params[name] = value; return *this; }
    LevelObjectText& at(float x, float y, float side = 10) { corners = square(x, y, side); return *this; }
};

LevelObjectText object(const std::string& type, const std::string& idname)
{
    LevelObjectText item;
    item.type = type;
    item.idname = idname;
    return item;
}

// One element per line, so a test can tell which line a message should name.
std::string objectXml(const LevelObjectText& item)
{
    // Values go in unescaped, so "&#0;" in a test value reaches the parser as a character
    // reference. The exact spacing matters as well: several tests find and cut pieces of this text
    // by their literal spelling.
    std::string xml;
    xml += "    <P type=\"" + item.type + "\" idname=\"" + item.idname + "\">\n";
    if (item.hasParams) {
        xml += "      <params";
        for (const auto& entry : item.params)
            xml += " " + entry.first + "=\"" + entry.second + "\"";
        xml += " />\n";
    }
    // The verts element is written even when there are no corners, which gives the "no corners"
    // case an empty element and not a missing one.
    xml += "      <verts>\n";
    for (const std::string& c : item.corners)
        xml += "        <v " + c + " />\n";
    xml += "      </verts>\n";
    if (!item.attributes.empty()) {
        xml += "      <attributes>\n";
        for (const auto& a : item.attributes)
            xml += "        <a name=\"" + a.first + "\" value=\"" + a.second + "\" />\n";
        xml += "      </attributes>\n";
    }
    xml += "    </P>\n";
    return xml;
}

std::string levelXml(const std::vector<LevelObjectText>& objects)
{
    std::string xml = "<Level>\n  <Objects>\n";
    for (const LevelObjectText& item : objects)
        xml += objectXml(item);
    xml += "  </Objects>\n</Level>\n";
    return xml;
}

// The line of the first marker at or after the line that names the object "bad" (or from the
// start when there is none).
int lineOf(const std::string& text, const std::string& marker)
{
    // The quotes keep the search from matching "bad" inside some longer text. Stepping back to the
    // newline before it lets a marker match on the naming line itself, even to the left of the
    // name.
    size_t from = text.find("\"bad\"");
    from = from == std::string::npos ? 0 : text.rfind('\n', from);
    if (from == std::string::npos)
        from = 0;
    const size_t at = text.find(marker, from);
    // -1 tells the caller that the marker is absent; callers that check for it require a line
    // greater than 0.
    if (at == std::string::npos)
        return -1;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

// A copy of the pointers in list order, so tests can index it and can go on using it while the
// Game's own list changes. The bodies still belong to the Game.
std::vector<Body*> gameBodies()
{
    return std::vector<Body*>(gameInstance.bodies.begin(), gameInstance.bodies.end());
}

std::vector<Body*> activeGameBodies()
{
    return std::vector<Body*>(gameInstance.activeBodies.begin(), gameInstance.activeBodies.end());
}

// Returns the first body with the name, or null. Where two objects share a name, such as the two
// lamps in the linking test, the second cannot be reached this way.
Body* findBody(const std::string& idname)
{
    for (Body* body : gameInstance.bodies) {
        if (body->idname == idname)
            return body;
    }
    return nullptr;
}

std::vector<std::string> targetNames(const Body* body)
{
    std::vector<std::string> names;
    for (const Body* target : body->targetBodies)
        names.push_back(target->idname);
    return names;
}

// Counts the node itself plus its whole subtree, so a leaf is 1 and a root split twice into four
// is 1 + 4 + 16 = 21.
int countNodes(const QuadTree* node)
{
    int n = 1;
    for (const QuadTree* child : node->children)
        n += countNodes(child);
    return n;
}

// The whole line has to match, not a part of it. With no live console the answer is false, so an
// expectation fails instead of crashing.
bool consoleHas(const std::string& text)
{
    Console* console = Console::instance();
    if (!console)
        return false;
    for (const auto& line : console->lines) {
        if (line->text == text)
            return true;
    }
    return false;
}

// Every test gets a run directory of its own, the Game's factory with the test kinds, and an
// empty world before and after, so the global Game carries nothing from one test to the next.
class LevelFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eventLog.clear();
        factory.registerPrototypes();
        // All the test kinds count into the same deletions member. "probe" and "clamper" are
        // statics by default, the other three are entities.
        factory.addPrototype(new RecordingBody("probe", false, false, &deletions));
        factory.addPrototype(new RecordingBody("probeentity", true, false, &deletions));
        factory.addPrototype(new RecordingBody("clamper", false, true, &deletions));
        // The type names "player" and "grappleprojectile" are ones that writeLevelObjects leaves
        // out of a save. Registering recording bodies under them lets the save test cover that
        // rule.
        factory.addPrototype(new RecordingBody("player", true, false, &deletions));
        factory.addPrototype(new RecordingBody("grappleprojectile", true, false, &deletions));
        // The Game is global while this factory is a member of the fixture. The old pointer is
        // kept so that TearDown can put it back before the member is gone.
        previousFactory = gameInstance.bodyFactory;
        gameInstance.bodyFactory = &factory;
        resetWorld();
        setGameVar("load_leveldebug", "0");
    }

    void TearDown() override
    {
        // The bodies go first, while the deletions counter that their destructors write to still
        // exists.
        resetWorld();
        gameInstance.bodyFactory = previousFactory;
        setGameVar("load_leveldebug", "0");
        eventLog.clear();
    }

    // Empties the world and restarts the numbering. It touches nothing but the global Game, so a
    // test may call it between two loads to give the second one the same start.
    static void resetWorld()
    {
        gameInstance.deleteAllBodies();
        gameInstance.bodies.clear();
        gameInstance.activeBodies.clear();
        gameInstance.quadTree.clear();
        gameInstance.quadTree.setSplittable(true);
        // The first numbered entity of a load gets this value, so a file with three entities
        // yields the ids 2, 3 and 4.
        gameInstance.nextBodyId = 2;
    }

    // The name is used as given, ending and subdirectory included, because some tests need a file
    // without ".xml" at the end.
    void writeLevel(const std::string& name, const std::string& xml) { writeFile(dir.file("maps/" + name), xml); }

    // Parses one object and reads it the way the loader does.
    Body* readOne(const LevelObjectText& item, bool skipEntities = false)
    {
        // The document stays in the fixture because it owns the elements. A further call replaces
        // it, and element pointers from the earlier call are dead from then on.
        document = std::make_unique<TiXmlDocument>();
        const std::string xml = levelXml({item});
        document->Parse(xml.c_str());
        // An EXPECT and not an ASSERT, since GoogleTest's ASSERT macros can be used only in
        // functions that return void.
        EXPECT_FALSE(document->Error()) << document->ErrorDesc();
        TiXmlElement* p = document->RootElement()->FirstChildElement("Objects")->FirstChildElement("P");
        return readLevelObject(p, skipEntities);
    }

    // readOne, owned by the test.
    std::unique_ptr<RecordingBody> read(const LevelObjectText& item)
    {
        // Suits the recording kinds. For a type that falls back to a plain Body the cast gives
        // null and the check below fails, so such a test uses readOne.
        Body* body = readOne(item);
        auto* recording = dynamic_cast<RecordingBody*>(body);
        EXPECT_TRUE(body == nullptr || recording != nullptr);
        return std::unique_ptr<RecordingBody>(recording);
    }

    TempDir dir;
    // The order of these two members matters: cwd is built from dir's path. The loader uses
    // relative paths such as maps/one.xml, so the working directory has to be the run directory
    // before anything is loaded.
    ScopedWorkingDir cwd{dir.path()};
    // The live console while the test runs, whatever earlier tests did with theirs.
    Console console;
    BodyFactory factory;
    BodyFactory* previousFactory = nullptr;
    std::unique_ptr<TiXmlDocument> document;
    // Raised by the destructor of each body made from the fixture's prototypes. Zero at the start
    // of a test, because GoogleTest builds a new fixture for each one.
    int deletions = 0;
};

// ---- readLevelObject ----

struct ParamCase {
    // The attribute to overwrite, or to add when fullParams does not have it, as with "entity".
    const char* name;
    const char* value;
    // Receives the finished body, so one case can look at several fields, such as mass together
    // with invMass.
    std::function<void(const Body&)> check;
};

// Each case changes one attribute of an otherwise ordinary object. The table fixes three reading
// rules: a flag is true just for the exact text "true", whole numbers stop at the int limits, and
// a text without a number reads as 0.
TEST_F(LevelFileTest, ParamsAttributesSetTheirFields)
{
    const std::vector<ParamCase> cases = {
        {"solid", "true", [](const Body& b) { EXPECT_TRUE(b.solid); }},
        {"solid", "True", [](const Body& b) { EXPECT_FALSE(b.solid); }},
        {"solid", "1", [](const Body& b) { EXPECT_FALSE(b.solid); }},
        {"entity", "true", [](const Body& b) { EXPECT_TRUE(b.entity); }},
        {"entity", "TRUE", [](const Body& b) { EXPECT_FALSE(b.entity); }},
        {"outlined", "false", [](const Body& b) { EXPECT_FALSE(b.outlined); }},
        {"outlined", "yes", [](const Body& b) { EXPECT_FALSE(b.outlined); }},
        {"textured", "true", [](const Body& b) { EXPECT_TRUE(b.textured); }},
        {"visible", "false", [](const Body& b) { EXPECT_FALSE(b.visible); }},
        {"outlinecolour", "1,2,3,4", [](const Body& b) { EXPECT_EQ("1,2,3,4", b.outlinecolour.toString()); }},
        {"outlinecolour", "1,2,3", [](const Body& b) { EXPECT_EQ("0,0,0,0", b.outlinecolour.toString()); }},
        {"outlinewidth", "3", [](const Body& b) { EXPECT_EQ(3, b.outlinewidth); }},
        {"outlinewidth", "99999999999999", [](const Body& b) { EXPECT_EQ(2147483647, b.outlinewidth); }},
        // Short whole numbers are read without strtol: what they read must not differ from it.
        {"outlinewidth", "007", [](const Body& b) { EXPECT_EQ(7, b.outlinewidth); }},
        {"outlinewidth", "123456789", [](const Body& b) { EXPECT_EQ(123456789, b.outlinewidth); }},
        {"outlinewidth", "2147483647", [](const Body& b) { EXPECT_EQ(2147483647, b.outlinewidth); }},
        {"outlinewidth", "2147483648", [](const Body& b) { EXPECT_EQ(2147483647, b.outlinewidth); }},
        {"outlinewidth", "-2147483649", [](const Body& b) { EXPECT_EQ(-2147483647 - 1, b.outlinewidth); }},
        {"outlinewidth", "-5", [](const Body& b) { EXPECT_EQ(-5, b.outlinewidth); }},
        {"outlinewidth", " 4", [](const Body& b) { EXPECT_EQ(4, b.outlinewidth); }},
        {"outlinewidth", "12px", [](const Body& b) { EXPECT_EQ(12, b.outlinewidth); }},
        {"outlinewidth", "", [](const Body& b) { EXPECT_EQ(0, b.outlinewidth); }},
        {"texhscale", "2.5", [](const Body& b) { EXPECT_FLOAT_EQ(2.5f, b.texhscale); }},
        {"texhshift", "-0.25", [](const Body& b) { EXPECT_FLOAT_EQ(-0.25f, b.texhshift); }},
        {"texvscale", "4", [](const Body& b) { EXPECT_FLOAT_EQ(4.0f, b.texvscale); }},
        {"texvshift", "0.5", [](const Body& b) { EXPECT_FLOAT_EQ(0.5f, b.texvshift); }},
        {"texrotate", "90", [](const Body& b) { EXPECT_FLOAT_EQ(90.0f, b.texrotate); }},
        {"texrotate", "abc", [](const Body& b) { EXPECT_FLOAT_EQ(0.0f, b.texrotate); }},
        {"texture", "data/images/wall.png",
         [](const Body& b) {
             EXPECT_EQ("data/images/wall.png", b.texture);
             // Reading stores the file name only; the id stays at -1.
             EXPECT_EQ(-1, b.textureId);
         }},
        {"z-shift", "-1.5", [](const Body& b) { EXPECT_FLOAT_EQ(-1.5f, b.zShift); }},
        // Whole numbers take a shorter way than decimals; both give atof's value.
        {"z-shift", "-4", [](const Body& b) { EXPECT_EQ(-4.0f, b.zShift); }},
        {"z-shift", "-0",
         [](const Body& b) {
             EXPECT_EQ(0.0f, b.zShift);
             // Minus zero compares equal to zero, so the sign has to be asked for separately. A
             // shortcut that built the number from an integer would lose it.
             EXPECT_TRUE(std::signbit(b.zShift));
         }},
        {"z-shift", "123456789", [](const Body& b) { EXPECT_EQ(123456789.0f, b.zShift); }},
        {"z-shift", "1234567890123", [](const Body& b) { EXPECT_EQ(1234567890123.0f, b.zShift); }},
        {"z-shift", "3abc", [](const Body& b) { EXPECT_EQ(3.0f, b.zShift); }},
        {"z-shift", "1e2", [](const Body& b) { EXPECT_EQ(100.0f, b.zShift); }},
        {"z-shift", "-", [](const Body& b) { EXPECT_EQ(0.0f, b.zShift); }},
        // A decoded "&#0;" ends a text where a C string ends it.
        {"texture", "data/a.png&#0;b", [](const Body& b) { EXPECT_EQ("data/a.png", b.texture); }},
        {"targets", "door1&#0;,door2", [](const Body& b) { EXPECT_EQ("door1", b.targets); }},
        {"z-shift", "5&#0;1", [](const Body& b) { EXPECT_EQ(5.0f, b.zShift); }},
        {"outlinewidth", "5&#0;1", [](const Body& b) { EXPECT_EQ(5, b.outlinewidth); }},
        {"visible", "true&#0;x", [](const Body& b) { EXPECT_TRUE(b.visible); }},
        {"targets", "door1,,door2", [](const Body& b) { EXPECT_EQ("door1,,door2", b.targets); }},
        {"mass", "50",
         [](const Body& b) {
             EXPECT_FLOAT_EQ(50.0f, b.mass);
             // The inverse is derived from the mass: 1 / 50 = 0.02.
             EXPECT_FLOAT_EQ(0.02f, b.invMass);
         }},
        {"mass", "1e-7",
         [](const Body& b) {
             // A mass this small is stored as 0, with an inverse of 0 and not 1 / 1e-7. Negative
             // masses end the same way.
             EXPECT_EQ(0.0f, b.mass);
             EXPECT_EQ(0.0f, b.invMass);
         }},
        {"mass", "-3",
         [](const Body& b) {
             EXPECT_EQ(0.0f, b.mass);
             EXPECT_EQ(0.0f, b.invMass);
         }},
        {"mass", "2e-7",
         [](const Body& b) {
             // Just above that limit the mass is kept and its inverse is 1 / 2e-7 = 5,000,000, yet
             // the body still counts as immovable. The limit for storing a mass and the one for
             // isImmovable are thus not the same.
             EXPECT_FLOAT_EQ(2e-7f, b.mass);
             EXPECT_NEAR(5e6, b.invMass, 1.0);
             EXPECT_TRUE(b.isImmovable());
         }},
    };
    for (const ParamCase& c : cases) {
        // Names the attribute and value in a failure message, which would otherwise point at the
        // same line for the whole table.
        SCOPED_TRACE(std::string(c.name) + "=\"" + c.value + "\"");
        LevelObjectText item;
        item.params[c.name] = c.value;
        std::unique_ptr<RecordingBody> body = read(item);
        ASSERT_NE(nullptr, body);
        c.check(*body);
    }
}

// The type is cut before the kind is looked up, so "probe&#0;x" still finds the "probe" prototype
// and does not fall back to a plain body.
TEST_F(LevelFileTest, TypeAndNameEndAtADecodedNul)
{
    LevelObjectText item = object("probe&#0;x", "door&#0;1");
    std::unique_ptr<RecordingBody> body = read(item);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ("probe", body->type);
    EXPECT_EQ("door", body->idname);
}

TEST_F(LevelFileTest, WithoutParamsTheClassDefaultsStay)
{
    LevelObjectText item;
    item.hasParams = false;
    std::unique_ptr<RecordingBody> body = read(item);
    ASSERT_NE(nullptr, body);
    // Compared with a freshly built Body and not with literals, so a changed class default does
    // not need a change here.
    const Body defaults;
    EXPECT_EQ(defaults.solid, body->solid);
    EXPECT_EQ(defaults.outlined, body->outlined);
    EXPECT_EQ(defaults.mass, body->mass);
    EXPECT_EQ(defaults.visible, body->visible);
    EXPECT_EQ("", body->targets);

    LevelObjectText entityItem = object("probeentity", "e");
    entityItem.params.erase("entity");
    std::unique_ptr<RecordingBody> entity = read(entityItem);
    ASSERT_NE(nullptr, entity);
    EXPECT_TRUE(entity->entity) << "no \"entity\" attribute keeps the class default";
}

// The corners span 10 to 40 and 20 to 30, so the centre is 25,25. The first local corner is then
// 10 - 25 = -15 and 20 - 25 = -5, and the bounds reach 15 and 5.
TEST_F(LevelFileTest, ShapeComesFromTheCornersAndTheCentroidBecomesThePosition)
{
    LevelObjectText item;
    item.corners = {corner(10, 20, "1,2,3,4"), corner(40, 20, "5,6,7"), corner(40, 30, "9,9,9,9", "0.5,1"),
                    corner(10, 30, "9,9,9,9", "1,2,3")};
    std::unique_ptr<RecordingBody> body = read(item);
    ASSERT_NE(nullptr, body);
    ASSERT_EQ(4u, body->worldVertices.size());
    EXPECT_FLOAT_EQ(25.0f, body->pos.x);
    EXPECT_FLOAT_EQ(25.0f, body->pos.y);
    EXPECT_TRUE(body->renderpos.equals(body->pos));
    EXPECT_TRUE(body->oldpos.equals(body->pos)) << "a body not yet stepped is drawn between oldpos and pos";
    EXPECT_FLOAT_EQ(-15.0f, body->localVertices[0].x);
    EXPECT_FLOAT_EQ(-5.0f, body->localVertices[0].y);
    EXPECT_FLOAT_EQ(15.0f, body->bounds->right);
    EXPECT_FLOAT_EQ(5.0f, body->bounds->top);
    // The farthest corner is at the square root of 15 * 15 + 5 * 5, about 15.8, so the radius has
    // to exceed the half width.
    EXPECT_GT(body->radius, 15.0f);
    EXPECT_EQ("1,2,3,4", body->vertexColours[0].toString());
    EXPECT_EQ("0,0,0,0", body->vertexColours[1].toString()) << "three numbers are no colour";
    // texCoords is not indexed by corner here: entry 0 comes from the third corner and entry 1
    // from the fourth.
    ASSERT_EQ(2u, body->texCoords.size()) << "only corners with texcoords add one";
    EXPECT_EQ("0.5,1", body->texCoords[0].toString());
    EXPECT_EQ("0,0", body->texCoords[1].toString()) << "three numbers are no texture coordinate";
    EXPECT_FLOAT_EQ(0.0f, body->worldVertices[0].z) << "two numbers leave z at 0";

    // Round shapes up to the bound of the format.
    item.corners = roundCorners(256);
    // 256 corners is the largest count that loads; brokenLevels has the refusal at 257.
    body = read(item);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(256u, body->worldVertices.size());
    // The corners come from rounded cosines, so the centre is only near 100.
    EXPECT_NEAR(100.0f, body->pos.x, 0.01f);
}

// Three values for "speed" arrive in the order 1, 2, 3 and the last one stays. "Colour" keeps its
// capital, which shows that names are not folded.
TEST_F(LevelFileTest, SetParamsRunsOnceBeforeThePositionIsSetWithEveryPairTheLaterOneWinning)
{
    LevelObjectText item;
    item.at(100, 100);
    item.attributes = {{"speed", "1"}, {"Colour", "red"}, {"speed", "2"}};
    // Built as text because the builder writes at most one attributes element. The extra one goes
    // in just before the closing tag, after the first.
    std::string xml = levelXml({item});
    // A second "attributes" element counts as well, and its pairs come later.
    xml.replace(xml.find("    </P>"), 0, "      <attributes>\n        <a name=\"speed\" value=\"3\" />\n"
                                          "      </attributes>\n");
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    ASSERT_FALSE(doc.Error());
    std::unique_ptr<Body> raw(readLevelObject(doc.RootElement()->FirstChildElement("Objects")->FirstChildElement("P"),
                                              false));
    auto* body = dynamic_cast<RecordingBody*>(raw.get());
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(1, body->setParamsCalls);
    // The square at 100,100 with side 10 ends up centred at 105,105. A position of 0 here proves
    // that setParams ran before the body was moved there.
    EXPECT_TRUE(body->posAtSetParams.equals(Vector(0, 0, 0)));
    EXPECT_EQ(4u, body->cornersAtSetParams);
    EXPECT_EQ((Params{{"Colour", "red"}, {"speed", "3"}}), body->seen);
    EXPECT_EQ(body->seen, body->params);
    EXPECT_FLOAT_EQ(105.0f, body->pos.x);
}

TEST_F(LevelFileTest, UnknownTypesBecomePlainBodiesWithAMessage)
{
    StdoutCapture out;
    // Goes through readOne because the fallback is a plain Body, which read would reject.
    std::unique_ptr<Body> body(readOne(object("hoverbike", "bike2").at(5, 5)));
    const std::string text = out.text();
    ASSERT_NE(nullptr, body);
    EXPECT_EQ("default", body->type);
    EXPECT_EQ("bike2", body->idname);
    EXPECT_TRUE(body->solid);
    EXPECT_EQ(4u, body->worldVertices.size());
    EXPECT_NE(std::string::npos, text.find("Defaulting to Body for: hoverbike\n"));
}

// The smallest u and the smallest v, here 2 and 3, are taken off every coordinate: 2,3 becomes 0,0
// and 3,4 becomes 1,1. The distances between corners stay the same.
TEST_F(LevelFileTest, ClampingClassesMoveTheirTextureCoordinatesToStartAtZero)
{
    LevelObjectText item = object("clamper", "c");
    item.corners = {corner(0, 0, "255,255,255,255", "2,3"), corner(1, 0, "255,255,255,255", "3,3"),
                    corner(1, 1, "255,255,255,255", "3,4"), corner(0, 1, "255,255,255,255", "2,4")};
    std::unique_ptr<RecordingBody> clamped = read(item);
    ASSERT_NE(nullptr, clamped);
    ASSERT_EQ(4u, clamped->texCoords.size());
    EXPECT_EQ("0,0", clamped->texCoords[0].toString());
    EXPECT_EQ("1,0", clamped->texCoords[1].toString());
    EXPECT_EQ("1,1", clamped->texCoords[2].toString());
    EXPECT_EQ("0,1", clamped->texCoords[3].toString());

    // The same corners under a class that does not clamp stay as written, so the shift depends on
    // the class flag and not on the data.
    item.type = "probe";
    std::unique_ptr<RecordingBody> plain = read(item);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ("2,3", plain->texCoords[0].toString());
}

// The three ways to be an entity are covered: by attribute, by class default, and by class default
// with no params element at all.
TEST_F(LevelFileTest, SkippingEntitiesLeavesNothingBehind)
{
    LevelObjectText marked = object("probe", "marked").with("entity", "true");
    LevelObjectText byClass = object("probeentity", "byclass");
    LevelObjectText withoutParams = object("probeentity", "bare");
    withoutParams.hasParams = false;
    LevelObjectText wall = object("probe", "wall");

    EXPECT_EQ(nullptr, readOne(marked, true));
    EXPECT_EQ(nullptr, readOne(byClass, true));
    EXPECT_EQ(nullptr, readOne(withoutParams, true)) << "an entity without params is still an entity";
    // Checked before any kept body is released, so the count is that of the three skipped objects
    // alone.
    EXPECT_EQ(3, deletions) << "each skipped object was made and deleted";
    std::unique_ptr<Body> kept(readOne(wall, true));
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ("wall", kept->idname);
    std::unique_ptr<Body> entity(readOne(marked, false));
    EXPECT_NE(nullptr, entity) << "without skipping, entities are read";
}

// Takes one object through text and back: read, change its runtime state, write, print, parse
// again, read again. Nearly all values differ from those in fullParams, so a field that was not
// written or read back would show.
TEST_F(LevelFileTest, WrittenObjectsReadBackTheSame)
{
    LevelObjectText item = object("probeentity", "crate7");
    item.params = {{"targets", "door1,door2"}, {"solid", "false"},    {"entity", "true"},
                   {"outlined", "false"},      {"outlinecolour", "1,2,3,4"}, {"outlinewidth", "3"},
                   {"texhscale", "2.5"},       {"texhshift", "0.125"}, {"texvscale", "0.5"},
                   {"texvshift", "-1"},        {"texrotate", "45"},  {"texture", "data/images/crate.png"},
                   {"textured", "true"},       {"visible", "false"}, {"z-shift", "-2.5"},
                   {"mass", "12.5"}};
    // The corner without a texture coordinate is the last one, so the three remaining entries of
    // texCoords still line up with the first three corners.
    item.corners = {corner(100, 50, "255,0,0,255", "0,0"), corner(130, 50, "0,255,0,255", "1,0"),
                    corner(130, 70, "0,0,255,128", "1,1"), corner(100, 70, "10,20,30,40")};
    item.attributes = {{"health", "40"}, {"drop", "shells"}};
    std::unique_ptr<RecordingBody> original = read(item);
    ASSERT_NE(nullptr, original);
    // Velocity, charge and id are set after reading, because the level text has no place for them.
    // They can come back only through the "custom" element.
    original->vel.setXYZ(3, -4, 0);
    original->charge = 17;
    original->autoid = 9;

    TiXmlDocument written;
    TiXmlElement save("save");
    // The list holds a borrowed pointer; the body remains owned by the test.
    writeLevelObjects(&save, std::list<Body*>{original.get()});
    TiXmlElement player("Player");
    // TinyXML's InsertEndChild stores a copy of the node. The Player element therefore has to go
    // into save before save goes into the document, or the document would lack it.
    save.InsertEndChild(player);
    written.InsertEndChild(save);
    TiXmlPrinter printer;
    // Printing and parsing again puts the values through real text, so number formatting and
    // quoting are tested too.
    written.Accept(&printer);

    TiXmlDocument reread;
    reread.Parse(printer.CStr());
    ASSERT_FALSE(reread.Error()) << reread.ErrorDesc();
    TiXmlElement* p = reread.RootElement()->FirstChildElement("Objects")->FirstChildElement("P");
    ASSERT_NE(nullptr, p);
    EXPECT_STREQ("crate7", p->Attribute("idname"));
    EXPECT_STREQ("probeentity", p->Attribute("type"));
    ASSERT_NE(nullptr, p->FirstChildElement("custom"));
    EXPECT_EQ(nullptr, p->FirstChildElement("v")) << "corners sit in a verts element";
    const TiXmlElement* v4 = p->FirstChildElement("verts")->FirstChildElement("v")->NextSiblingElement("v")
                                 ->NextSiblingElement("v")->NextSiblingElement("v");
    // The fourth corner is reached by stepping through the siblings; a shorter list would already
    // fail on the way here.
    ASSERT_NE(nullptr, v4);
    EXPECT_EQ(nullptr, v4->Attribute("texcoords")) << "a corner without a texture coordinate writes none";

    std::vector<Body*> out;
    ASSERT_TRUE(readSavedObjects(reread.RootElement(), out));
    ASSERT_EQ(1u, out.size());
    // readSavedObjects hands back raw pointers that the caller has to delete, so the single result
    // goes straight into an owning pointer.
    std::unique_ptr<RecordingBody> copy(dynamic_cast<RecordingBody*>(out[0]));
    ASSERT_NE(nullptr, copy);

    EXPECT_EQ(original->idname, copy->idname);
    EXPECT_EQ(original->targets, copy->targets);
    EXPECT_EQ(original->solid, copy->solid);
    EXPECT_EQ(original->entity, copy->entity);
    EXPECT_EQ(original->outlined, copy->outlined);
    EXPECT_EQ(original->outlinecolour.toString(), copy->outlinecolour.toString());
    EXPECT_EQ(original->outlinewidth, copy->outlinewidth);
    EXPECT_FLOAT_EQ(original->texhscale, copy->texhscale);
    EXPECT_FLOAT_EQ(original->texhshift, copy->texhshift);
    EXPECT_FLOAT_EQ(original->texvscale, copy->texvscale);
    EXPECT_FLOAT_EQ(original->texvshift, copy->texvshift);
    EXPECT_FLOAT_EQ(original->texrotate, copy->texrotate);
    EXPECT_EQ(original->texture, copy->texture);
    EXPECT_EQ(original->textured, copy->textured);
    EXPECT_EQ(original->visible, copy->visible);
    EXPECT_FLOAT_EQ(original->zShift, copy->zShift);
    EXPECT_FLOAT_EQ(original->mass, copy->mass);
    EXPECT_FLOAT_EQ(original->invMass, copy->invMass);
    EXPECT_EQ(original->params, copy->params);
    ASSERT_EQ(original->worldVertices.size(), copy->worldVertices.size());
    for (size_t i = 0; i < original->worldVertices.size(); ++i) {
        // Corners are compared within the tolerance of equals, while colours and texture
        // coordinates are compared as text.
        EXPECT_TRUE(original->worldVertices[i].equals(copy->worldVertices[i])) << i;
        EXPECT_EQ(original->vertexColours[i].toString(), copy->vertexColours[i].toString()) << i;
    }
    ASSERT_EQ(original->texCoords.size(), copy->texCoords.size());
    for (size_t i = 0; i < original->texCoords.size(); ++i)
        EXPECT_EQ(original->texCoords[i].toString(), copy->texCoords[i].toString()) << i;
    EXPECT_TRUE(original->pos.equals(copy->pos));
    EXPECT_TRUE(copy->vel.equals(Vector(3, -4, 0))) << "runtime state comes back through custom";
    EXPECT_EQ(17, copy->charge);
    EXPECT_EQ(9, copy->autoid);
}

// ---- linking ----

TEST_F(LevelFileTest, TheTreeCoversTheObjectsAndTheOrigin)
{
    writeLevel("box.xml", levelXml({object("probe", "a").at(100, 50, 20), object("probe", "b").at(280, 130, 20)}));
    ASSERT_TRUE(loadLevelFile("box", &gameInstance.quadTree));
    QuadTree& root = gameInstance.quadTree;
    EXPECT_FLOAT_EQ(150.0f, root.centre.x);
    EXPECT_FLOAT_EQ(75.0f, root.centre.y);
    // 316 is 16 more than the wider side of that box, which is 300.
    EXPECT_FLOAT_EQ(316.0f, root.size);
    EXPECT_EQ(21, countNodes(&root)) << "two levels of children";
    // A null quadTreeNode would mean that the body was not filed anywhere in the tree.
    for (Body* body : gameBodies())
        EXPECT_NE(nullptr, body->quadTreeNode) << body->idname;
}

// A loaded body's world corners are its local corners moved to its centre, exactly as each
// later step of the world computes them; with these corners that differs in the last bits
// from the numbers written in the file, for the statics and the entities alike.
TEST_F(LevelFileTest, LoadedCornersAreTheLocalCornersMovedToTheCentre)
{
    LevelObjectText wall = object("probe", "wall");
    wall.corners = {corner(0.1f, 0.7f), corner(1234.567f, 0.3f), corner(1234.567f, 98.76f), corner(0.1f, 98.76f)};
    LevelObjectText crate = object("probeentity", "crate");
    crate.corners = {corner(-7.3f, 3.3f), corner(-1.9f, 3.3f), corner(-1.9f, 9.1f)};
    writeLevel("odd.xml", levelXml({wall, crate}));
    ASSERT_TRUE(loadLevelFile("odd", &gameInstance.quadTree));
    ASSERT_EQ(2u, gameInstance.bodies.size());
    // Holds the x values in file order, wall first and crate second. The index k walks along with
    // the loaded bodies, so the two lists must keep the same order.
    const std::vector<std::vector<float>> written = {{0.1f, 1234.567f, 1234.567f, 0.1f}, {-7.3f, -1.9f, -1.9f}};
    int movedInTheLastBits = 0;
    size_t k = 0;
    for (Body* body : gameBodies()) {
        ASSERT_EQ(written[k].size(), body->worldVertices.size()) << body->idname;
        ASSERT_EQ(body->localVertices.size(), body->worldVertices.size()) << body->idname;
        for (size_t i = 0; i < body->worldVertices.size(); ++i) {
            // Exact equality on purpose. A tolerant comparison would accept the file's own numbers
            // and miss the last-bit difference this test is about.
            EXPECT_EQ(body->localVertices[i].x + body->pos.x, body->worldVertices[i].x) << body->idname << " " << i;
            EXPECT_EQ(body->localVertices[i].y + body->pos.y, body->worldVertices[i].y) << body->idname << " " << i;
            // Counts corners whose loaded x is not bit for bit the number given in the file.
            if (body->worldVertices[i].x != written[k][i])
                ++movedInTheLastBits;
        }
        ++k;
    }
    // Guards the test itself: if all corners came back unchanged, the exact comparisons above
    // could not tell the two ways of computing them apart.
    EXPECT_GT(movedInTheLastBits, 0) << "the corners must be ones that do not survive the round trip";
}

// Both routes to being an entity appear here, class and attribute. Numbers are given to entities
// in file order, 2 to 4, while the others keep 0, and the next free id ends at 5.
TEST_F(LevelFileTest, EntitiesAreNumberedInFileOrderAndTheActiveOnesListed)
{
    writeLevel("ids.xml", levelXml({
                              object("probeentity", "e1"),
                              object("probe", "wall").with("mass", "0"),
                              object("probe", "e2").with("entity", "true"),
                              object("probe", "crate").with("mass", "5"),
                              object("probeentity", "e3").with("mass", "0"),
                          }));
    gameInstance.nextBodyId = 2;
    ASSERT_TRUE(loadLevelFile("ids", &gameInstance.quadTree));

    std::vector<std::string> order;
    for (Body* body : gameBodies())
        order.push_back(body->idname + "=" + std::to_string(body->autoid));
    EXPECT_EQ((std::vector<std::string>{"e1=2", "wall=0", "e2=3", "crate=0", "e3=4"}), order);
    EXPECT_EQ(5, gameInstance.nextBodyId);

    // fullParams gives mass 0, so e1 and e2 are listed purely for being entities, crate for its
    // mass of 5, and wall for neither reason stays out.
    std::vector<std::string> active;
    for (Body* body : activeGameBodies())
        active.push_back(body->idname);
    EXPECT_EQ((std::vector<std::string>{"e1", "e2", "crate", "e3"}), active)
        << "immovable statics stay out, entities of mass 0 do not";
}

// "door,,lamp,nobody,door" covers the cases in one list: the empty entry and the unknown name add
// nothing, the repeated door is linked once, and both lamps are linked. The result keeps the order
// in which the names were first given.
TEST_F(LevelFileTest, TargetsLinkEveryObjectOfEachNameOnce)
{
    writeLevel("links.xml", levelXml({
                                object("probe", "switch").with("targets", "door,,lamp,nobody,door"),
                                object("probe", "door").at(20, 0),
                                object("probe", "lamp").at(40, 0),
                                object("probe", "lamp").at(60, 0),
                                object("probe", "quiet").with("targets", ",,"),
                                object("probe", "self").with("targets", "self"),
                            }));
    ASSERT_TRUE(loadLevelFile("links", &gameInstance.quadTree));
    Body* trigger = findBody("switch");
    ASSERT_NE(nullptr, trigger);
    EXPECT_EQ((std::vector<std::string>{"door", "lamp", "lamp"}), targetNames(trigger));
    EXPECT_TRUE(findBody("quiet")->targetBodies.empty());
    // An object may name itself and is then linked to itself.
    EXPECT_EQ((std::vector<std::string>{"self"}), targetNames(findBody("self")));

    // The links are real links: a removed target leaves no dangling pointer behind.
    Body* door = findBody("door");
    // Taking a body out of the Game does not delete it, so the caller does that. The link has to
    // be gone by the time trigger is inspected.
    gameInstance.removeBodyNow(door);
    delete door;
    EXPECT_EQ((std::vector<std::string>{"lamp", "lamp"}), targetNames(trigger));
}

// The full log is compared, so both the order within one object and the order between the two are
// fixed. Linking all objects first and starting them later would fail here.
TEST_F(LevelFileTest, EachObjectIsInitialisedCompletelyBeforeTheNextOneIsLinked)
{
    writeLevel("order.xml", levelXml({object("probe", "first").with("targets", "second"),
                                      object("probe", "second").at(30, 0).with("targets", "first")}));
    ASSERT_TRUE(loadLevelFile("order", &gameInstance.quadTree));

    EXPECT_EQ((std::vector<std::string>{"resolveLinks:first", "init:first", "start:first", "postInit:first",
                                        "resolveLinks:second", "init:second", "start:second", "postInit:second"}),
              eventLog);
    auto* first = dynamic_cast<RecordingBody*>(findBody("first"));
    auto* second = dynamic_cast<RecordingBody*>(findBody("second"));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // 0 in resolveLinks followed by 1 in init places the linking step between these two calls.
    EXPECT_EQ(0u, first->targetsAtResolve) << "targets are linked after resolveLinks";
    EXPECT_EQ(1u, first->targetsAtInit) << "and before init";
    EXPECT_EQ(1u, second->targetsAtInit);
}

TEST_F(LevelFileTest, LaterObjectsAreRegisteredAndFiledButNotLinkedWhenEarlierOnesResolve)
{
    // These bodies live on the stack and bypass the factory, so that the test can hold on to them
    // and attach a hook before linking starts.
    RecordingBody first("probe", false, false);
    RecordingBody second("probe", false, false);
    first.idname = "first";
    second.idname = "second";
    second.targets = "first";
    for (RecordingBody* b : {&first, &second}) {
        b->addVertex(b == &first ? 0.0f : 50.0f, 0, 0);
        b->addVertex(b == &first ? 10.0f : 60.0f, 0, 0);
        b->addVertex(b == &first ? 10.0f : 60.0f, 10, 0);
        // The position has to be set before the local corners, which are measured from it. For the
        // first triangle the corner x values 0, 10 and 10 give a centre of about 6.67.
        b->pos = Body::computeCentroid(b);
        Body::makeLocalVertices(b);
        b->calculateBounds();
    }
    bool registered = false, filed = false;
    size_t laterTargets = 99;
    // Runs while first is being resolved. It records whether second is already in the Game and in
    // the tree, and how many targets it has at that point.
    first.onResolve = [&](RecordingBody*) {
        registered = std::find(gameInstance.bodies.begin(), gameInstance.bodies.end(), &second) !=
                     gameInstance.bodies.end();
        filed = second.quadTreeNode != nullptr;
        laterTargets = second.targetBodies.size();
    };
    // The last argument says that the objects come from a save. The bodies are passed by pointer
    // and have to outlive the call.
    EXPECT_TRUE(linkLevelObjects(&gameInstance.quadTree, {&first, &second}, true));
    EXPECT_TRUE(registered);
    EXPECT_TRUE(filed);
    EXPECT_EQ(0u, laterTargets);
    EXPECT_EQ((std::vector<std::string>{"resolveLinks:first", "init:first", "sync:first", "postInit:first",
                                        "resolveLinks:second", "init:second", "sync:second", "postInit:second"}),
              eventLog)
        << "from a save, syncState takes the place of applyStartState";
    // The test owns these two: take them out of the Game again before they go.
    gameInstance.removeBodyNow(&first);
    // Left in the list, these stack objects would be handed to deleteAllBodies by the next
    // resetWorld.
    gameInstance.removeBodyNow(&second);
}

// The same file loads with and without its ending. The check for ".xml" looks at the whole name,
// so "pack.xml/two" is opened as it stands because its directory contains those letters.
TEST_F(LevelFileTest, LevelPathsAndLoadMessages)
{
    writeLevel("one.xml", levelXml({object("probe", "a")}));
    writeLevel("pack.xml/two", levelXml({object("probe", "b")}));

    ASSERT_TRUE(loadLevelFile("one", &gameInstance.quadTree));
    EXPECT_TRUE(consoleHas("Loaded successfuly: maps/one.xml"));
    resetWorld();
    ASSERT_TRUE(loadLevelFile("one.xml", &gameInstance.quadTree));
    resetWorld();
    ASSERT_TRUE(loadLevelFile("pack.xml/two", &gameInstance.quadTree)) << "\".xml\" anywhere means no ending";
    EXPECT_EQ("b", gameInstance.bodies.front()->idname);
    resetWorld();

    StdoutCapture out;
    EXPECT_FALSE(loadLevelFile("missing", &gameInstance.quadTree));
    EXPECT_NE(std::string::npos, out.text().find("Could not load level file: maps/missing.xml\n"));
    EXPECT_TRUE(consoleHas("Failed to load: maps/missing.xml"));
    EXPECT_TRUE(gameInstance.bodies.empty());
    // The path rule on its own: "x" gets a directory and an ending, while "x.xml.bak" already
    // contains ".xml" and gets just the directory.
    EXPECT_EQ("maps/x.xml", levelFilePath("x"));
    EXPECT_EQ("maps/x.xml.bak", levelFilePath("x.xml.bak"));
}

// The walk over the objects reaches every later one past comments, other elements and a skipped
// object, and reports the skipped one at its own line.
TEST_F(LevelFileTest, ObjectsAmongOtherNodesLoadInFileOrderAndABrokenOneIsReportedAtItsLine)
{
    LevelObjectText bad = object("probe", "bad").at(20, 0);
    // One missing attribute is enough to lose the object. The message is then expected at the
    // params line and not at the line that names the object.
    bad.params.erase("solid");
    const std::string xml = "<Level>\n  <Objects>\n" + objectXml(object("probe", "first")) +
                            "    <!-- a note -->\n    <Other />\n" + objectXml(bad) +
                            objectXml(object("probe", "last").at(40, 0)) + "  </Objects>\n</Level>\n";
    writeLevel("mixed.xml", xml);
    const int line = lineOf(xml, "<params");
    ASSERT_GT(line, 0);
    // The second round loads the same file again into an emptied world and has to give the same
    // bodies and the same message.
    for (int round = 0; round < 2; ++round) {
        resetWorld();
        StdoutCapture out;
        ASSERT_TRUE(loadLevelFile("mixed", &gameInstance.quadTree));
        std::vector<std::string> names;
        for (Body* body : gameBodies())
            names.push_back(body->idname);
        EXPECT_EQ((std::vector<std::string>{"first", "last"}), names) << "round " << round;
        const std::string text = out.text();
        EXPECT_NE(std::string::npos,
                  text.find("maps/mixed.xml, line " + std::to_string(line) + ": object 'bad' of type \"probe\""))
            << text;
        EXPECT_NE(std::string::npos, text.find("object skipped")) << text;
    }
}

// An author who writes a colour as r,g,b (or one texture number) got a corner of transparent
// black (or 0,0) without a word. The object stays as the format reads it; the mistake is told
// once per object, at the corner, as a console warning.
// The reader remembers what short corner texts read; texts that share most of their bytes, or
// read the same, must each still give their own reading, whatever was read before them.
TEST_F(LevelFileTest, RepeatedCornerTextsReadAsTheirOwnText)
{
    struct Text {
        std::string xml;      // as written in the file
        std::string decoded;  // what the reader sees up to the first NUL
    };
    // The right-hand corners of a square at x 10: near twins, a decoded NUL, 15 and 16 bytes.
    std::vector<Text> origins = {
        {"10,0", "10,0"}, {"10,0,0", "10,0,0"}, {"10,0.0000001", "10,0.0000001"}, {"10,0.0000002", "10,0.0000002"},
        {"10,0.000000", "10,0.000000"}, {"10,0&#0;.5", "10,0"}, {"10,0.0000000001", "10,0.0000000001"},
        {"10,0.00000000001", "10,0.00000000001"}, {"1e1,0", "1e1,0"}, {"10,0,7", "10,0,7"}};
    // The list mixes valid pairs with one text of three numbers, and ends with a minus zero, whose
    // sign has to survive.
    std::vector<Text> coordinates = {
        {"0.5,1", "0.5,1"}, {"0.5,19", "0.5,19"}, {"0.5,1&#0;9", "0.5,1"}, {"5,1", "5,1"}, {"1e1,2", "1e1,2"},
        {"0.25,0.75", "0.25,0.75"}, {"0.25,0.7500000001", "0.25,0.7500000001"}, {"1,2,3", "1,2,3"}, {"-0,0", "-0,0"}};
    // More texts than the reader can remember, alike in their first bytes, so that some of them
    // meet where another was remembered.
    for (int i = 0; i < 700; ++i) {
        // The numbers 1000 to 1699 make 700 texts that differ only in their last digits.
        const std::string digits = std::to_string(1000 + i);
        origins.push_back({"10,0.000" + digits, "10,0.000" + digits});
        coordinates.push_back({"0.12345," + digits, "0.12345," + digits});
    }
    // Every text after others, in both directions.
    std::vector<size_t> order;
    // There are 710 origins and 709 coordinates, so the pairing shifts by one on each pass through
    // the origins and a text meets different neighbours.
    for (size_t i = 0; i < origins.size() * 3; ++i)
        order.push_back(i);
    // The start index is taken before the list grows, so this appends the 2130 indices backwards
    // and the list ends at 4260.
    for (size_t i = order.size(); i-- > 0;)
        order.push_back(i);
    std::vector<LevelObjectText> objects;
    for (size_t k = 0; k < order.size(); ++k) {
        const Text& o = origins[order[k] % origins.size()];
        const Text& t = coordinates[order[k] % coordinates.size()];
        LevelObjectText item = object("probe", "o" + std::to_string(k));
        // The origin under test is the second corner. Three corners carry the coordinate under
        // test and the fourth has none, so exactly three texture coordinates are expected later.
        item.corners = {"origin=\"0,0\" colour=\"1,2,3,4\" texcoords=\"" + t.xml + "\"",
                        "origin=\"" + o.xml + "\" colour=\"1,2,3,4\" texcoords=\"" + t.xml + "\"",
                        "origin=\"10,10\" colour=\"1,2,3,4\" texcoords=\"" + t.xml + "\"",
                        "origin=\"0,10\" colour=\"1,2,3,4\""};
        objects.push_back(item);
    }
    document = std::make_unique<TiXmlDocument>();
    document->Parse(levelXml(objects).c_str());
    ASSERT_FALSE(document->Error()) << document->ErrorDesc();
    // Swallows the output of the many objects whose coordinate text has the wrong count.
    StdoutCapture out;
    size_t k = 0;
    // k has to advance with p, since the expected texts are looked up by it and not taken from the
    // element.
    for (TiXmlElement* p = document->RootElement()->FirstChildElement("Objects")->FirstChildElement("P"); p;
         p = p->NextSiblingElement("P"), ++k) {
        std::unique_ptr<Body> body(readLevelObject(p, false));
        ASSERT_NE(nullptr, body) << k;
        const Text& o = origins[order[k] % origins.size()];
        const Text& t = coordinates[order[k] % coordinates.size()];
        double xyz[3] = {0, 0, 0};
        // The expected value comes from reading the text afresh. With two numbers the third entry
        // stays at its initial 0, which is the z the corner should have.
        ASSERT_GE(readCommaNumbers(o.decoded.c_str(), xyz, 3), 2);
        // Before linking, the world corners are still the numbers read from the text, so an exact
        // comparison is right here. Loading the file through loadLevelFile would recompute them
        // from the centre.
        const Vector& c = body->worldVertices[1];
        EXPECT_EQ(static_cast<float>(xyz[0]), c.x) << o.xml;
        EXPECT_EQ(static_cast<float>(xyz[1]), c.y) << o.xml;
        EXPECT_EQ(static_cast<float>(xyz[2]), c.z) << o.xml;
        double uv[2] = {0, 0};
        // A coordinate text that does not hold exactly two numbers is expected to read as 0,0, so
        // the expected value depends on this count.
        const bool two = readCommaNumbers(t.decoded.c_str(), uv, 2) == 2;
        ASSERT_EQ(3u, body->texCoords.size());
        for (const TexCoord& coord : body->texCoords) {
            EXPECT_EQ(two ? static_cast<float>(uv[0]) : 0.0f, coord.u) << t.xml;
            EXPECT_EQ(two ? static_cast<float>(uv[1]) : 0.0f, coord.v) << t.xml;
            // Tells -0 from 0, which the equality checks above cannot.
            EXPECT_EQ(std::signbit(two ? uv[0] : 0.0), std::signbit(coord.u)) << t.xml;
        }
    }
    // Makes sure the loop reached the last object; a walk that ended early would otherwise pass.
    EXPECT_EQ(order.size(), k);
}

TEST_F(LevelFileTest, CornerColoursAndTextureCoordinatesOfTheWrongCountAreToldOncePerObject)
{
    LevelObjectText rgb = object("probe", "rgb");
    // All four corners are wrong in the same way and still give one warning. In the next object
    // the first and third are wrong, and the warning quotes the first.
    rgb.corners = {corner(0, 0, "255,0,0"), corner(10, 0, "255,0,0"), corner(10, 10, "255,0,0"),
                   corner(0, 10, "255,0,0")};
    LevelObjectText uv = object("probe", "uv").at(20, 0);
    uv.corners = {corner(20, 0, "1,2,3,4", "0"), corner(30, 0, "1,2,3,4", "1,0"), corner(30, 10, "1,2,3,4", "1,1,1"),
                  corner(20, 10, "1,2,3,4", "0,1")};
    LevelObjectText good = object("probe", "good").at(40, 0);
    const std::string xml = "<Level>\n  <Objects>\n" + objectXml(rgb) + objectXml(uv) + objectXml(good) +
                            "  </Objects>\n</Level>\n";
    writeLevel("corners.xml", xml);
    // Drops earlier lines, because the complete list of warnings is compared below.
    console.clear();
    StdoutCapture out;
    ASSERT_TRUE(loadLevelFile("corners", &gameInstance.quadTree));
    ASSERT_EQ(3u, gameBodies().size()) << "the objects are kept";
    // No object here is called "bad", so lineOf searches from the start and finds the first faulty
    // corner.
    const int rgbLine = lineOf(xml, "colour=\"255,0,0\"");
    const int uvLine = lineOf(xml, "texcoords=\"0\"");
    std::vector<std::string> warnings;
    for (const auto& line : console.lines) {
        if (line->kind.has(ConLine::WARNING))
            warnings.push_back(line->text);
    }
    // Two entries and no more: this also proves that the correct object and the repeated mistakes
    // add no warning.
    EXPECT_EQ(warnings, (std::vector<std::string>{
        "maps/corners.xml, line " + std::to_string(rgbLine) + ": object 'rgb' of type \"probe\" has a corner "
        "\"colour\" \"255,0,0\" that is not four numbers r,g,b,a; the corner is transparent black (0,0,0,0)",
        "maps/corners.xml, line " + std::to_string(uvLine) + ": object 'uv' of type \"probe\" has a corner "
        "\"texcoords\" \"0\" that is not two numbers u,v; the corner takes 0,0"}));
}

TEST_F(LevelFileTest, ASecondObjectsElementIsToldNotRead)
{
    const std::string xml = "<Level>\n  <Objects>\n" + objectXml(object("probe", "first")) + "  </Objects>\n" +
                            "  <Objects>\n" + objectXml(object("probe", "pasted").at(40, 0)) + "  </Objects>\n</Level>\n";
    writeLevel("twice.xml", xml);
    console.clear();
    StdoutCapture out;
    ASSERT_TRUE(loadLevelFile("twice", &gameInstance.quadTree));
    ASSERT_EQ(1u, gameBodies().size());
    EXPECT_EQ("first", gameBodies().front()->idname);
    // The marker is the whole second block, contents included. Its opening line alone would match
    // the first Objects element.
    const int line = lineOf(xml, "  <Objects>\n" + objectXml(object("probe", "pasted").at(40, 0)));
    const std::string told = "maps/twice.xml, line " + std::to_string(line) + ": a second \"Objects\" element, whose objects are not read; "
                             "move them into the first";
    EXPECT_TRUE(consoleHas(told)) << out.text();
}

// An r,g,b outline colour left the outline transparent (no outline at all) without a word.
TEST_F(LevelFileTest, AnOutlineColourOfTheWrongCountIsTold)
{
    const std::string xml = "<Level>\n  <Objects>\n" + objectXml(object("probe", "rgb").with("outlinecolour", "255,0,0")) +
                            objectXml(object("probe", "good").at(20, 0).with("outlinecolour", "255,0,0,255")) +
                            "  </Objects>\n</Level>\n";
    writeLevel("outline.xml", xml);
    console.clear();
    StdoutCapture out;
    ASSERT_TRUE(loadLevelFile("outline", &gameInstance.quadTree));
    ASSERT_EQ(2u, gameBodies().size()) << "the objects are kept";
    std::vector<std::string> warnings;
    for (const auto& line : console.lines) {
        if (line->kind.has(ConLine::WARNING))
            warnings.push_back(line->text);
    }
    // The expected outline is what a default RGBAColour prints, so the text follows that default
    // if it changes. The object with four numbers must not appear in the list.
    EXPECT_EQ(warnings, (std::vector<std::string>{
        "maps/outline.xml, line " + std::to_string(lineOf(xml, "outlinecolour=\"255,0,0\"")) +
        ": object 'rgb' of type \"probe\" has an \"outlinecolour\" \"255,0,0\" that is not four numbers r,g,b,a; "
        "the outline is " + RGBAColour().toString()}));
    EXPECT_EQ(gameBodies()[1]->outlinecolour.toString(), RGBAColour(255, 0, 0, 255).toString());
}

TEST_F(LevelFileTest, DebugVariableListsTheBodiesAfterLinking)
{
    writeLevel("dbg.xml", levelXml({object("probe", "a"), object("probe", "b").at(20, 0)}));
    const std::string rule(21, '=');
    {
        // The inner scope ends this capture before the second one is created.
        StdoutCapture quiet;
        ASSERT_TRUE(loadLevelFile("dbg", &gameInstance.quadTree));
        EXPECT_EQ(std::string::npos, quiet.text().find(rule));
    }
    resetWorld();
    setGameVar("load_leveldebug", "1");
    StdoutCapture out;
    ASSERT_TRUE(loadLevelFile("dbg", &gameInstance.quadTree));
    const std::string text = out.text();
    // The listing stands between two lines of 21 equals signs. The search for the closing line
    // starts past the opening one and its newline, or it would find the same line again.
    const size_t open = text.find(rule + "\n");
    ASSERT_NE(std::string::npos, open);
    const size_t close = text.find(rule + "\n", open + rule.size() + 1);
    ASSERT_NE(std::string::npos, close);
    const std::string listing = text.substr(open + rule.size() + 1, close - open - rule.size() - 1);
    // One line per body, so two objects give two newlines.
    EXPECT_EQ(2, std::count(listing.begin(), listing.end(), '\n'));
    // The spaces around the name make sure that a whole id is matched and not a letter within some
    // other word.
    EXPECT_NE(std::string::npos, listing.find(" id: a "));
    EXPECT_NE(std::string::npos, listing.find(" id: b "));
}

// ---- save games ----

TEST_F(LevelFileTest, SavedObjectListsHoldTheEntitiesButNotThePlayerOrTheHook)
{
    writeLevel("save.xml", levelXml({object("probe", "wall"), object("probeentity", "grunt").at(20, 0),
                                     object("player", "hero").at(40, 0),
                                     object("grappleprojectile", "hook").at(60, 0),
                                     object("probe", "crate").at(80, 0).with("entity", "true")}));
    ASSERT_TRUE(loadLevelFile("save", &gameInstance.quadTree));
    TiXmlElement save("save");
    writeLevelObjects(&save, gameInstance.bodies);
    std::vector<std::string> written;
    TiXmlElement* objects = save.FirstChildElement("Objects");
    ASSERT_NE(nullptr, objects);
    for (TiXmlElement* p = objects->FirstChildElement("P"); p; p = p->NextSiblingElement("P")) {
        written.push_back(p->Attribute("idname"));
        EXPECT_NE(nullptr, p->FirstChildElement("custom"));
    }
    EXPECT_EQ((std::vector<std::string>{"grunt", "crate"}), written);
}

// Plays a full save and restore. The saved file holds one surviving entity, the level file still
// holds all five objects, and the restored world has to contain the two statics plus that
// survivor.
TEST_F(LevelFileTest, ASavedLevelTakesItsStaticsFromTheLevelAndItsEntitiesFromTheSave)
{
    LevelObjectText bare = object("probeentity", "bare").at(60, 0);
    bare.hasParams = false;
    writeLevel("arena.xml", levelXml({object("probe", "floor").at(0, 0), object("probeentity", "grunt1").at(20, 0),
                                      object("probeentity", "grunt2").at(40, 0), bare,
                                      object("probe", "lift").at(80, 0).with("targets", "grunt2")}));
    ASSERT_TRUE(loadLevelFile("arena", &gameInstance.quadTree));
    auto* grunt2 = dynamic_cast<RecordingBody*>(findBody("grunt2"));
    ASSERT_NE(nullptr, grunt2);
    grunt2->charge = 5;
    // The loaded centre was 45,5, so the body moves up by 2 while its x stays the same.
    grunt2->pos.setXYZ(45, 7, 0);
    // Changing pos does not move the corners by itself; they have to be brought along before the
    // object is written.
    Body::updateWorldVertices(grunt2);
    grunt2->vel.setXYZ(1, 2, 0);
    // grunt1 was numbered first, so this is the second id handed out. It has to come back
    // unchanged and not be handed out anew.
    const int savedId = grunt2->autoid;
    // grunt1 and bare were destroyed before saving.
    for (const char* gone : {"grunt1", "bare"}) {
        // The pointers are used up here: the body is taken out of the Game and then deleted, so it
        // is absent from the save.
        Body* body = findBody(gone);
        gameInstance.removeBodyNow(body);
        delete body;
    }
    TiXmlDocument saveDoc;
    TiXmlElement root("save");
    writeLevelObjects(&root, gameInstance.bodies);
    root.InsertEndChild(TiXmlElement("Player"));
    saveDoc.InsertEndChild(root);
    resetWorld();
    eventLog.clear();
    // Set after resetWorld, which would put it back to 2. A value this far from the saved id shows
    // clearly whether the restore handed out a number.
    gameInstance.nextBodyId = 40;

    ASSERT_TRUE(loadSavedLevel(saveDoc.RootElement(), &gameInstance.quadTree, "arena"));
    std::vector<std::string> names;
    for (Body* body : gameBodies())
        names.push_back(body->idname);
    EXPECT_EQ((std::vector<std::string>{"floor", "lift", "grunt2"}), names)
        << "level entities do not come back; saved ones come after the level's statics";
    auto* restored = dynamic_cast<RecordingBody*>(findBody("grunt2"));
    ASSERT_NE(nullptr, restored);
    EXPECT_EQ(savedId, restored->autoid);
    EXPECT_EQ(40, gameInstance.nextBodyId) << "saved ids are kept, none handed out";
    EXPECT_EQ(5, restored->charge);
    EXPECT_TRUE(restored->pos.equals(Vector(45, 7, 0)));
    // Half the side is 5, so the corner at the larger x lies at 45 + 5 = 50.
    EXPECT_FLOAT_EQ(50.0f, restored->worldVertices[1].x) << "corners follow the saved position";
    EXPECT_TRUE(restored->vel.equals(Vector(1, 2, 0)));
    // lift comes from the level file and grunt2 from the save, so links have to be resolved once
    // both sets are together.
    EXPECT_EQ((std::vector<std::string>{"grunt2"}), targetNames(findBody("lift")));
    EXPECT_NE(std::find(eventLog.begin(), eventLog.end(), "sync:grunt2"), eventLog.end());
    // Restoring replaces the start call even for the statics that come from the level file.
    EXPECT_EQ(std::find(eventLog.begin(), eventLog.end(), "start:floor"), eventLog.end());
    EXPECT_TRUE(consoleHas("Loaded successfuly: arena"));
}

TEST_F(LevelFileTest, ASavedLevelWhoseLevelFileIsGoneCreatesNothing)
{
    TiXmlDocument saveDoc;
    // The saved object itself is complete and readable, so the refusal can come only from the
    // absent level file.
    saveDoc.Parse("<save><Objects><P type=\"probeentity\" idname=\"x\"><verts><v origin=\"0,0\" colour=\"1,1,1,1\"/>"
                  "<v origin=\"5,0\" colour=\"1,1,1,1\"/><v origin=\"5,5\" colour=\"1,1,1,1\"/></verts></P></Objects>"
                  "<Player/></save>");
    ASSERT_FALSE(saveDoc.Error());
    StdoutCapture out;
    EXPECT_FALSE(loadSavedLevel(saveDoc.RootElement(), &gameInstance.quadTree, "gone"));
    EXPECT_NE(std::string::npos, out.text().find("Could not load level file: maps/gone.xml"));
    EXPECT_TRUE(gameInstance.bodies.empty());
    EXPECT_EQ(0, deletions) << "the save's objects were never made";
}

// ---- broken files ----

struct BrokenLevel {
    // Names the mistake in a failure trace; several cases may share one label.
    const char* label;
    std::string xml;
    // The line the message must name, found by this text; empty for a file-level refusal.
    std::string marker;
    // False means the whole file is refused and the world stays empty. True means the file loads
    // and loses just the faulty object.
    bool loads;
};

// The fixed name "bad" is what lineOf searches for, so the reported line is looked up from this
// object on and not in the good one before it.
LevelObjectText withCorners(std::vector<std::string> corners)
{
    LevelObjectText item = object("probe", "bad");
    item.corners = std::move(corners);
    return item;
}

// The good object comes first and far from the others. It proves that loading goes on around a
// faulty neighbour.
std::string withGood(const LevelObjectText& bad)
{
    return levelXml({object("probe", "good").at(50, 50), bad});
}

std::vector<BrokenLevel> brokenLevels()
{
    std::vector<BrokenLevel> cases;
    const std::string good = levelXml({object("probe", "good")});
    cases.push_back({"truncated", good.substr(0, good.size() / 2), "", false});
    cases.push_back({"empty", "", "", false});
    cases.push_back({"not xml", "this is no level", "", false});
    cases.push_back({"no objects", "<Level>\n  <Things/>\n</Level>\n", "", false});
    cases.push_back({"objects not under the root", "<Objects/>\n<Level/>\n", "", false});

    LevelObjectText noType = object("probe", "bad");
    std::string xml = withGood(noType);
    // Removes the 13 characters of the type attribute and its trailing space. The search text
    // includes the name, so the same attribute on the good object is not hit.
    xml.replace(xml.find("type=\"probe\" idname=\"bad\""), 13, "");
    cases.push_back({"P without type", xml, "idname=\"bad\"", true});
    xml = withGood(noType);
    xml.replace(xml.find(" idname=\"bad\""), 13, "");
    // With its name gone, the object cannot be found by "bad" and the search starts at the top.
    // The closing bracket in the marker keeps it from matching the good object, whose tag goes on
    // with a name.
    cases.push_back({"P without idname", xml, "<P type=\"probe\">", true});

    // One case for each required attribute, so each has to be missed on its own.
    for (const auto& entry : fullParams()) {
        LevelObjectText item = object("probe", "bad");
        item.params.erase(entry.first);
        cases.push_back({"params without an attribute", withGood(item), "<params", true});
        cases.back().marker = "<params";
    }
    // A name one byte away from a known one, wherever that byte lies, is some other
    // attribute or element, so the known one is missing.
    auto misspelt = [](std::string name, size_t at) {
        // Changes one byte and keeps the length: "mass" at 1 becomes "mqss". The second letter is
        // used where the byte already is a q, so the name differs in any case.
        name[at] = name[at] == 'q' ? 'j' : 'q';
        return name;
    };
    for (const auto& entry : fullParams()) {
        for (size_t at = 0; at < entry.first.size(); ++at) {
            LevelObjectText item = object("probe", "bad");
            item.params.erase(entry.first);
            item.params[misspelt(entry.first, at)] = entry.second;
            cases.push_back({"params with a misspelt attribute", withGood(item), "<params", true});
        }
    }
    for (const char* name : {"origin", "colour"}) {
        for (size_t at = 0; at < std::strlen(name); ++at) {
            std::string bad = corner(0, 0);
            // Only the first of the three corners is damaged. The misspelt name is itself the
            // marker, since it occurs nowhere else in the text.
            bad.replace(bad.find(name), std::strlen(name), misspelt(name, at));
            cases.push_back({"v with a misspelt attribute", withGood(withCorners({bad, corner(5, 0), corner(5, 5)})),
                             misspelt(name, at) + "=", true});
        }
    }
    for (const std::string& element : {std::string("verts"), std::string("v")}) {
        for (size_t at = 0; at < element.size(); ++at) {
            std::string xml = withGood(object("probe", "bad"));
            // Measured once and still valid after the replacements, because a misspelt element
            // name has the same length as the correct one.
            const size_t bad = xml.find("\"bad\"");
            // Opening and closing tags are changed alike, so the file stays well-formed XML and
            // just the expected element is missing. The space after "<v" keeps that tag from
            // matching "<verts>".
            for (const std::string& tag : {"<" + element + (element == "v" ? " " : ">"), "</" + element + ">"}) {
                for (size_t from = xml.find(tag, bad); from != std::string::npos; from = xml.find(tag, from + 1))
                    xml.replace(from + tag.find(element), element.size(), misspelt(element, at));
            }
            cases.push_back({"misspelt corner element", xml, "idname=\"bad\"", true});
        }
    }
    cases.push_back({"v without origin", withGood(withCorners({corner(0, 0), "colour=\"1,1,1,1\"", corner(5, 5)})),
                     "<v colour", true});
    cases.push_back({"v without colour", withGood(withCorners({corner(0, 0), "origin=\"4,0\"", corner(5, 5)})),
                     "<v origin=\"4,0\"", true});
    cases.push_back({"one-number origin", withGood(withCorners({corner(0, 0), "origin=\"4\" colour=\"1,1,1,1\"",
                                                                corner(5, 5)})),
                     "origin=\"4\"", true});
    LevelObjectText noName = object("probe", "bad");
    noName.attributes = {{"x", "1"}};
    xml = withGood(noName);
    // Cuts the nine characters of the name attribute with its trailing space; the value is cut the
    // same way below, with its leading space.
    xml.replace(xml.find("name=\"x\" "), 9, "");
    cases.push_back({"a without name", xml, "<a value", true});
    xml = withGood(noName);
    xml.replace(xml.find(" value=\"1\""), 10, "");
    cases.push_back({"a without value", xml, "<a name", true});

    cases.push_back({"two corners", withGood(withCorners({corner(0, 0), corner(5, 5)})), "idname=\"bad\"", true});
    cases.push_back({"no corners", withGood(withCorners({})), "idname=\"bad\"", true});
    // Three corners on one line enclose no area, so a count of three is not enough for an object
    // to be accepted.
    cases.push_back({"collinear corners", withGood(withCorners({corner(0, 0), corner(5, 5), corner(10, 10)})),
                     "idname=\"bad\"", true});
    cases.push_back({"repeated corner", withGood(withCorners({corner(0, 0), corner(0, 0), corner(5, 0),
                                                              corner(5, 5)})),
                     "idname=\"bad\"", true});
    // 1e39 is beyond the largest float, about 3.4e38, and would turn into infinity when stored.
    cases.push_back({"huge corner", withGood(withCorners({"origin=\"1e39,0\" colour=\"1,1,1,1\"", corner(5, 0),
                                                          corner(5, 5)})),
                     "1e39", true});
    // 3e30 does fit in a float, but its square does not. The object is refused all the same, so
    // the range for corners is narrower than that of the type.
    cases.push_back({"far corner", withGood(withCorners({"origin=\"3e30,0\" colour=\"1,1,1,1\"", corner(5, 0),
                                                         corner(5, 5)})),
                     "3e30", true});
    cases.push_back({"nan corner", withGood(withCorners({"origin=\"nan,0\" colour=\"1,1,1,1\"", corner(5, 0),
                                                         corner(5, 5)})),
                     "nan,0", true});
    cases.push_back({"nan colour", withGood(withCorners({corner(0, 0, "nan,1,1,1"), corner(5, 0), corner(5, 5)})),
                     "nan,1,1,1", true});
    cases.push_back({"inf texcoords", withGood(withCorners({corner(0, 0, "1,1,1,1", "inf,0"), corner(5, 0),
                                                            corner(5, 5)})),
                     "inf,0", true});
    for (const char* name : {"mass", "z-shift", "texhscale", "texrotate"}) {
        // Too large, not a number and infinite are tried for each of the four attributes, which
        // gives twelve cases, all reported at the params line.
        for (const char* value : {"1e39", "nan", "-inf"}) {
            cases.push_back({"absurd number", withGood(object("probe", "bad").with(name, value)), "<params", true});
        }
    }
    // Every contact with a polygon costs by the square of its corners: 20000 of them stopped
    // the game for seconds at each step.
    cases.push_back({"too many corners", withGood(withCorners(roundCorners(257))), "idname=\"bad\"", true});
    // A colour part has to be in range as well; having four numbers is not sufficient.
    cases.push_back({"absurd outline colour", withGood(object("probe", "bad").with("outlinecolour", "1e39,0,0,0")),
                     "<params", true});
    return cases;
}

TEST_F(LevelFileTest, BrokenLevelFilesNeverCrashAndAlwaysNameTheFile)
{
    int index = 0;
    for (const BrokenLevel& c : brokenLevels()) {
        // Each case gets a file name of its own, so a message left from one case cannot satisfy
        // the next.
        const std::string name = "broken" + std::to_string(index++);
        SCOPED_TRACE(std::string(c.label) + " (" + name + "): " + c.xml);
        resetWorld();
        writeLevel(name + ".xml", c.xml);
        StdoutCapture out;
        const bool loaded = loadLevelFile(name, &gameInstance.quadTree);
        const std::string text = out.text();
        const std::string path = "maps/" + name + ".xml";
        EXPECT_EQ(c.loads, loaded);
        EXPECT_NE(std::string::npos, text.find(path)) << text;
        // A refused file has no object or line to check, so these cases end here.
        if (!c.loads) {
            EXPECT_NE(std::string::npos, text.find("Could not load level file: " + path)) << text;
            EXPECT_TRUE(gameInstance.bodies.empty());
            continue;
        }
        // The broken object is left out; the good one loads.
        ASSERT_EQ(1u, gameInstance.bodies.size());
        EXPECT_EQ("good", gameInstance.bodies.front()->idname);
        const int line = lineOf(c.xml, c.marker);
        // A marker that is not found would give -1 and a meaningless search text below, so the
        // case stops with a clear failure.
        ASSERT_GT(line, 0);
        EXPECT_NE(std::string::npos, text.find(path + ", line " + std::to_string(line) + ": ")) << text;
        EXPECT_NE(std::string::npos, text.find("object skipped")) << text;
        // The good object's corners have to stay finite, which shows that a neighbour's nan or
        // infinity did not reach it.
        for (const Vector& v : gameInstance.bodies.front()->worldVertices)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    }
}

TEST_F(LevelFileTest, BrokenSaveGamesAreRefusedOrLoseOnlyTheBrokenObject)
{
    writeLevel("base.xml", levelXml({object("probe", "floor")}));
    // Template with two placeholders, for the name and for the attributes of the "custom" element.
    // Each object takes four lines, which the line numbers in the messages depend on.
    const std::string entity = "<P type=\"probeentity\" idname=\"%ID%\">\n"
                               "<verts><v origin=\"0,0\" colour=\"1,1,1,1\"/><v origin=\"5,0\" colour=\"1,1,1,1\"/>"
                               "<v origin=\"5,5\" colour=\"1,1,1,1\"/></verts>\n"
                               "<custom %STATE%/>\n</P>\n";
    auto entityWith = [&](const std::string& id, const std::string& state) {
        // Works on a copy, so the template keeps its placeholders for the next call.
        std::string text = entity;
        text.replace(text.find("%ID%"), 4, id);
        text.replace(text.find("%STATE%"), 7, state);
        return text;
    };
    struct SaveCase {
        const char* label;
        std::string xml;
        bool loads;
        std::string marker;
    };
    // The first two lack a required element and are refused whole. The other three damage the
    // runtime state of one object, once placed before the good one's end of the list would matter
    // least: it comes last.
    const std::vector<SaveCase> cases = {
        {"no Objects", "<save version=\"1\">\n<Player/>\n</save>\n", false, "<save"},
        {"no Player", "<save version=\"1\">\n<Objects/>\n</save>\n", false, "<save"},
        {"nan position",
         "<save>\n<Objects>\n" + entityWith("good", "pos=\"1,1,0\"") + entityWith("bad", "pos=\"nan,0,0\"") +
             "</Objects>\n<Player/>\n</save>\n",
         true, "<custom pos=\"nan"},
        {"huge velocity",
         "<save>\n<Objects>\n" + entityWith("good", "") + entityWith("bad", "vel=\"1e39,0,0\"") +
             "</Objects>\n<Player/>\n</save>\n",
         true, "<custom vel"},
        {"far position",
         "<save>\n<Objects>\n" + entityWith("good", "") + entityWith("bad", "pos=\"0,3e30,0\"") +
             "</Objects>\n<Player/>\n</save>\n",
         true, "<custom pos=\"0,3e30"},
    };
    int index = 0;
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.label);
        resetWorld();
        const std::string path = dir.file("saves/s" + std::to_string(index++) + ".xml");
        writeFile(path, c.xml);
        // Loaded from a file and not parsed from a string, because the messages are expected to
        // name the save by its path.
        TiXmlDocument doc(path);
        ASSERT_TRUE(doc.LoadFile()) << doc.ErrorDesc();
        StdoutCapture out;
        // Judges the overall shape of the save, so it accepts the files in which just one object
        // is faulty.
        EXPECT_EQ(c.loads, checkSaveRoot(doc.RootElement()));
        const bool loaded = loadSavedLevel(doc.RootElement(), &gameInstance.quadTree, "base");
        const std::string text = out.text();
        EXPECT_EQ(c.loads, loaded);
        const std::string place = path + ", line " + std::to_string(lineOf(c.xml, c.marker)) + ": ";
        EXPECT_NE(std::string::npos, text.find(place)) << text;
        if (!c.loads) {
            EXPECT_TRUE(gameInstance.bodies.empty());
            continue;
        }
        std::vector<std::string> names;
        for (Body* body : gameBodies())
            names.push_back(body->idname);
        // floor comes from the level file and good from the save, in that order; the faulty entity
        // is absent.
        EXPECT_EQ((std::vector<std::string>{"floor", "good"}), names);
    }
}

// Runs over whatever levels the game directory holds, so a new level is covered without a change
// here.
TEST_F(LevelFileTest, ShippedLevelsLoadWithoutLosingAnObject)
{
    copyGameDir(dir.path());
    std::vector<std::string> names;
    std::vector<FileOps::FileSystemNode*> files;
    {
        StdoutCapture quiet;
        FileOps::getDirContents(dir.file("maps"), "*.xml", files);
    }
    // The names are copied out, without their four-character ending, before the nodes that hold
    // them are freed.
    for (const FileOps::FileSystemNode* file : files)
        names.push_back(file->name.substr(0, file->name.size() - 4));
    FileOps::freeDirContents(files);
    if (names.empty())
        GTEST_SKIP() << "no shipped levels yet";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        resetWorld();
        TiXmlDocument doc(dir.file("maps/" + name + ".xml"));
        ASSERT_TRUE(doc.LoadFile());
        size_t objects = 0;
        // Counts the objects by a walk of its own through the XML, so the expected number does not
        // depend on the loader under test.
        for (TiXmlElement* p = doc.RootElement()->FirstChildElement("Objects")->FirstChildElement("P"); p;
             p = p->NextSiblingElement("P"))
            ++objects;
        StdoutCapture out;
        ASSERT_TRUE(loadLevelFile(name, &gameInstance.quadTree));
        const std::string text = out.text();
        // Messages are cut at 2000 characters, which keeps the report readable when a large level
        // fails.
        EXPECT_EQ(std::string::npos, text.find("object skipped")) << text.substr(0, 2000);
        EXPECT_EQ(std::string::npos, text.find("insertion failed")) << text.substr(0, 2000);
        // Statics and entities together have to match the count, so an object that vanished
        // without a message is noticed as well.
        EXPECT_EQ(objects, gameInstance.bodies.size());
    }
}

} // namespace
