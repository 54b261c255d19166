/*
 * Checks that the weapon XML loader puts each attribute into its own field of the global
 * weaponDefinitions record, reports what it cannot read, and leaves the right values behind. A
 * table pairing XML names with getters drives both sides: the same row index picks the value
 * written to a test file and the value expected back. The fixture saves the global record, moves
 * into a scratch directory, and undoes both after each test, so tests can overwrite the record
 * freely. The last tests need no fixture and pin down the weapon base class: its defaults and how
 * readiness, delay and reset interact.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/resources/ResourceManager.h"
#include "core/util/Vector.h"
#include "gameplay/weapons/FireableWeapon.h"
#include "gameplay/weapons/WeaponDefinitions.h"
#include "support/TestFiles.h"

namespace {

// Every attribute of the file and where it lands, so whole records can be compared and each
// attribute checked against its own field.
struct Field {
    const char* element;
    const char* attribute;
    // Picks the kind of value valueFor hands out. It must match the member's real type: an int
    // member marked as float would be given a fraction, lose it on loading and fail the
    // comparison.
    bool isInt;
    // Widens the member to double, which holds a 4-byte int or float exactly, so one getter type
    // serves both and values can be compared with EXPECT_EQ.
    std::function<double(const WeaponDefinitions&)> get;
};

// One token gives both the XML name and the member access, so the two cannot drift apart, and a
// name the record lacks does not compile.
#define INT_FIELD(el, attr) {#el, #attr, true, [](const WeaponDefinitions& d) { return double(d.el.attr); }}
#define FLOAT_FIELD(el, attr) {#el, #attr, false, [](const WeaponDefinitions& d) { return double(d.el.attr); }}

// A row's position is also its seed in valueFor. Reordering rows is harmless as long as writer and
// checker both index this same list.
const std::vector<Field>& fields()
{
    static const std::vector<Field> all = {
        INT_FIELD(pistol, damage),          FLOAT_FIELD(pistol, delay),
        FLOAT_FIELD(pistol, knockback),     FLOAT_FIELD(pistol, range),
        INT_FIELD(pistol, dualdamage),      FLOAT_FIELD(pistol, dualdelay),
        FLOAT_FIELD(pistol, dualknockback), INT_FIELD(plasmagun, damage),
        FLOAT_FIELD(plasmagun, delay),      FLOAT_FIELD(plasmagun, knockback),
        FLOAT_FIELD(plasmagun, range),      FLOAT_FIELD(plasmagun, spread),
        INT_FIELD(magneticgun, damage),     FLOAT_FIELD(magneticgun, delay),
        FLOAT_FIELD(magneticgun, radius),   INT_FIELD(shotgun, numshots),
        INT_FIELD(shotgun, damage),         FLOAT_FIELD(shotgun, delay),
        FLOAT_FIELD(shotgun, knockback),    FLOAT_FIELD(shotgun, range),
        FLOAT_FIELD(shotgun, spread),       INT_FIELD(chaingun, damage),
        FLOAT_FIELD(chaingun, delay),       FLOAT_FIELD(chaingun, knockback),
        FLOAT_FIELD(chaingun, range),       FLOAT_FIELD(chaingun, spread),
        INT_FIELD(chaingun, explosiondamage), FLOAT_FIELD(chaingun, explosionradius),
        INT_FIELD(grenade, damage),         FLOAT_FIELD(grenade, delay),
        FLOAT_FIELD(grenade, radius),       FLOAT_FIELD(grenade, mass),
        FLOAT_FIELD(grenade, lifetime),     FLOAT_FIELD(grenade, speed),
        FLOAT_FIELD(grenade, bounceenergy), INT_FIELD(rocket, damage),
        FLOAT_FIELD(rocket, delay),         FLOAT_FIELD(rocket, radius),
        FLOAT_FIELD(rocket, speed),         FLOAT_FIELD(rocket, knockback),
        INT_FIELD(railgun, damage),         FLOAT_FIELD(railgun, delay),
        FLOAT_FIELD(railgun, knockback),    FLOAT_FIELD(railgun, range),
        INT_FIELD(lightninggun, damage),    FLOAT_FIELD(lightninggun, delay),
        FLOAT_FIELD(lightninggun, knockback), FLOAT_FIELD(lightninggun, range),
        FLOAT_FIELD(lightninggun, spread),
    };
    return all;
}

// Every field is 4 bytes; a field added to the record without a row here fails this.
static_assert(sizeof(WeaponDefinitions) == 49 * 4, "the field list above must name every field");

// Listed in the order in which the loader reports missing elements;
// EveryMissingElementIsNamedInFileOrder builds its expected text from it. The names must match the
// element strings in fields(), or distinctFile writes an element without attributes.
const char* const kElements[] = {"pistol",  "plasmagun", "magneticgun", "shotgun",     "chaingun",
                                 "grenade", "rocket",    "railgun",     "lightninggun"};

// Uses the non-fatal EXPECT_EQ, so one run names every differing field instead of stopping at the
// first.
void expectSame(const WeaponDefinitions& expected, const WeaponDefinitions& actual)
{
    for (const Field& f : fields())
        EXPECT_EQ(f.get(expected), f.get(actual)) << f.element << "." << f.attribute;
}

// A distinct value per attribute: ints whole, floats with a fraction. A bounce keeps at most
// all its energy, so that one value stays below 1.
double valueFor(size_t index, bool isInt)
{
    // By the general rule this row, at index 34, would get 35.25.
    if (std::string(fields()[index].attribute) == "bounceenergy")
        return 0.75;
    // Index 0, pistol damage, gives 1 and index 1, pistol delay, gives 2.25. A quarter is exact in
    // binary and short in print, so the value survives the trip through text and float without
    // rounding.
    return isInt ? double(index + 1) : double(index + 1) + 0.25;
}

// A file holding every element with the distinct values, root named `root`.
std::string distinctFile(const std::string& root, const std::string& skip = "")
{
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" ?>\n<!-- tuned -->\n<" << root << ">\n";
    const std::vector<Field>& all = fields();
    for (const char* element : kElements) {
        // Leaves the whole element out, which the loader treats differently from an element
        // present without attributes.
        if (skip == element)
            continue;
        xml << "  <" << element;
        for (size_t i = 0; i < all.size(); ++i)
            if (std::string(all[i].element) == element)
                xml << " " << all[i].attribute << "=\"" << valueFor(i, all[i].isInt) << "\"";
        xml << " />\n";
    }
    xml << "</" << root << ">\n";
    return xml.str();
}

// Holds weaponDefinitions for the test and puts the program's record back afterwards; runs
// in a scratch directory so "data/weapons.xml" is the test's own.
class WeaponDefinitionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = weaponDefinitions;
        workingDir.reset(new ScopedWorkingDir(dir.path()));
    }
    // The framework calls this even when an assertion ended the test early, so a failure does not
    // leak a changed record into later tests. The reset does nothing if the test has already left
    // the directory itself.
    void TearDown() override
    {
        workingDir.reset();
        weaponDefinitions = saved;
    }

    // Loads "data/weapons.xml" from the scratch directory and returns what it printed.
    std::string load()
    {
        // The capture has to be in place before the load starts, and the text is taken while it is
        // still alive.
        StdoutCapture capture;
        loadWeaponDefinitions();
        return capture.text();
    }

    // Declared before workingDir and therefore destroyed after it, so the directory object
    // outlives the one that depends on its path.
    TempDir dir;
    std::unique_ptr<ScopedWorkingDir> workingDir;
    WeaponDefinitions saved;
};

TEST_F(WeaponDefinitionsTest, ShippedFileHoldsTheStartingValuesAndNoneIsZero)
{
    // The record the program starts with is the shipped file's: reading the file over a
    // zeroed record must give it back exactly, with nothing reported.
    const WeaponDefinitions start = shippedWeaponDefinitions();
    // A starting value of zero would prove nothing below: a field the loader skipped would still
    // be zero and appear to match.
    for (const Field& f : fields())
        EXPECT_NE(f.get(start), 0.0) << f.element << "." << f.attribute;

    weaponDefinitions = WeaponDefinitions{};
    StdoutCapture capture;
    // Needs the full path, because the current directory is the scratch one and has no shipped
    // file.
    loadWeaponDefinitionsFrom(std::string(BX_GAME_DIR) + "/data/weapons.xml");
    EXPECT_EQ(capture.text(), "");
    expectSame(start, weaponDefinitions);
}

TEST_F(WeaponDefinitionsTest, EveryAttributeLandsInItsOwnField)
{
    writeFile("data/weapons.xml", distinctFile("weapons"));
    EXPECT_EQ(load(), "");
    const std::vector<Field>& all = fields();
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].get(weaponDefinitions), valueFor(i, all[i].isInt))
            << all[i].element << "." << all[i].attribute;
}

TEST_F(WeaponDefinitionsTest, RootNameChildOrderAndExtraChildrenDoNotMatter)
{
    // Reversed order, a stranger element, text and a second pistol that must be ignored.
    std::string xml = "<!-- first --><arsenal>\n  <note text=\"hello\"/>some text\n";
    const std::vector<Field>& all = fields();
    // Runs from lightninggun down to pistol, so a loader that relied on position rather than name
    // would mix up the weapons.
    for (int e = 8; e >= 0; --e) {
        xml += "  <" + std::string(kElements[e]);
        for (size_t i = 0; i < all.size(); ++i)
            if (std::string(all[i].element) == kElements[e]) {
                std::ostringstream value;
                value << valueFor(i, all[i].isInt);
                xml += " " + std::string(all[i].attribute) + "=\"" + value.str() + "\"";
            }
        xml += "/>\n";
    }
    // The first pistol wins: damage must stay 1 and delay 2.25, not become 999 and 1.
    xml += "  <pistol damage=\"999\" delay=\"1\"/>\n</arsenal>\n";
    writeFile("data/weapons.xml", xml);
    EXPECT_EQ(load(), "");
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].get(weaponDefinitions), valueFor(i, all[i].isInt))
            << all[i].element << "." << all[i].attribute;
}

TEST_F(WeaponDefinitionsTest, FileThatCannotBeReadIsReportedAndChangesNothing)
{
    struct Case {
        const char* what;
        const char* content; // null: no file at all
        const char* message;
    };
    // Two failures are told apart: text that does not parse as a document, and text that parses
    // but holds no element. The messages are compared whole, including the newline, so extra
    // output fails too.
    const Case cases[] = {
        {"missing", nullptr, "Can't load weapon definition file: data/weapons.xml\n"},
        {"not well-formed", "<weapons><pistol damage=\"5\"></weapons>",
         "Can't load weapon definition file: data/weapons.xml\n"},
        {"empty", "", "Can't load weapon definition file: data/weapons.xml\n"},
        {"declaration only", "<?xml version=\"1.0\" ?>\n",
         "Weapon definition file has no root element: data/weapons.xml\n"},
        {"comment only", "<!-- nothing here -->\n", "Weapon definition file has no root element: data/weapons.xml\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous round wrote. The result is ignored because in the first round
        // there is nothing to remove.
        std::remove("data/weapons.xml");
        // Tests the pointer, not the text, so the "empty" case still writes a file and only
        // "missing" goes without one.
        if (c.content)
            writeFile("data/weapons.xml", c.content);
        weaponDefinitions = shippedWeaponDefinitions();
        EXPECT_EQ(load(), c.message);
        // Still the usable numbers the program started with.
        expectSame(shippedWeaponDefinitions(), weaponDefinitions);
    }
}

TEST_F(WeaponDefinitionsTest, FileCutInsideACharacterIsReadUpToItsEnd)
{
    // Files cut short after the first byte of a multi-byte character: the fields before it are
    // read, and the parse stays inside the file's bytes (the sanitizer build watches the copy).
    for (const char* ending : {"\xc3", "\xf0\x9f", "<!-- r\xe2\x82"}) {
        SCOPED_TRACE(ending);
        // The ending comes after the closing root tag, so every element is complete before the
        // cut. The third ending also leaves a comment open.
        writeFile("data/weapons.xml", distinctFile("weapons") + ending);
        // Zeroed in each round; otherwise the values read in the previous round would satisfy the
        // checks even if this parse read nothing.
        weaponDefinitions = WeaponDefinitions{};
        EXPECT_EQ(load(), "");
        const std::vector<Field>& all = fields();
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(all[i].get(weaponDefinitions), valueFor(i, all[i].isInt))
                << all[i].element << "." << all[i].attribute;
    }
}

TEST_F(WeaponDefinitionsTest, MissingElementIsReportedAndKeepsItsFields)
{
    writeFile("data/weapons.xml", distinctFile("weapons", "chaingun"));
    // Gives the chaingun fields known values to keep, since the file will not supply them.
    weaponDefinitions = shippedWeaponDefinitions();
    EXPECT_EQ(load(), "Couldn't read chaingun weapon info from: data/weapons.xml\n");
    const WeaponDefinitions start = shippedWeaponDefinitions();
    const std::vector<Field>& all = fields();
    for (size_t i = 0; i < all.size(); ++i) {
        // Only the chaingun rows expect the starting values; the other eight weapons must still be
        // read, so one missing element does not stop the load.
        const double expected =
            std::string(all[i].element) == "chaingun" ? all[i].get(start) : valueFor(i, all[i].isInt);
        EXPECT_EQ(all[i].get(weaponDefinitions), expected) << all[i].element << "." << all[i].attribute;
    }
}

TEST_F(WeaponDefinitionsTest, EveryMissingElementIsNamedInFileOrder)
{
    writeFile("data/weapons.xml", "<weapons><railgun damage=\"7\"/></weapons>");
    std::string expected;
    for (const char* element : kElements)
        if (std::string(element) != "railgun")
            expected += std::string("Couldn't read ") + element + " weapon info from: data/weapons.xml\n";
    EXPECT_EQ(load(), expected);
    EXPECT_EQ(weaponDefinitions.railgun.damage, 7);
    // The element is there but this attribute is not, so the field becomes zero instead of keeping
    // its old value. Keeping applies to whole missing elements only, as the pistol shows on the
    // next line.
    EXPECT_EQ(weaponDefinitions.railgun.range, 0.0f);
    // Nothing in this test sets the record first, so the check relies on the fixture having
    // restored the starting values after earlier tests.
    EXPECT_EQ(weaponDefinitions.pistol.damage, shippedWeaponDefinitions().pistol.damage);
}

TEST_F(WeaponDefinitionsTest, ElementWithoutAttributesZeroesThatWeapon)
{
    std::string xml = distinctFile("weapons", "grenade");
    // Puts a bare grenade back just before the closing root tag. Being present is enough to
    // silence the report, and all seven of its fields drop to zero.
    xml.insert(xml.find("</weapons>"), "  <grenade/>\n");
    writeFile("data/weapons.xml", xml);
    EXPECT_EQ(load(), "");
    const std::vector<Field>& all = fields();
    for (size_t i = 0; i < all.size(); ++i) {
        const double expected = std::string(all[i].element) == "grenade" ? 0.0 : valueFor(i, all[i].isInt);
        EXPECT_EQ(all[i].get(weaponDefinitions), expected) << all[i].element << "." << all[i].attribute;
    }
}

TEST_F(WeaponDefinitionsTest, AttributeTextIsReadAsItsLeadingNumber)
{
    // Covers trailing letters, no number at all, an exponent, a leading space with a sign, and a
    // missing leading digit. Text that does not begin with a number, such as "x3", reads as 0
    // rather than being searched for digits.
    writeFile("data/weapons.xml",
              "<weapons>"
              "<shotgun numshots=\"12abc\" damage=\"many\" delay=\"1.5e2\" knockback=\" -8.5\" range=\"40\" "
              "spread=\"2.9\"/>"
              "<pistol damage=\"7.9\" delay=\".5\" knockback=\"x3\"/>"
              "</weapons>");
    // The output is not checked here: the seven weapons absent from the file are each reported as
    // missing.
    load();
    EXPECT_EQ(weaponDefinitions.shotgun.numshots, 12);
    EXPECT_EQ(weaponDefinitions.shotgun.damage, 0);
    EXPECT_FLOAT_EQ(weaponDefinitions.shotgun.delay, 150.0f);
    EXPECT_FLOAT_EQ(weaponDefinitions.shotgun.knockback, -8.5f);
    EXPECT_FLOAT_EQ(weaponDefinitions.shotgun.range, 40.0f);
    EXPECT_FLOAT_EQ(weaponDefinitions.shotgun.spread, 2.9f);
    // An int attribute stops at the decimal point, so "7.9" gives 7 and is not rounded to 8.
    EXPECT_EQ(weaponDefinitions.pistol.damage, 7);
    EXPECT_FLOAT_EQ(weaponDefinitions.pistol.delay, 0.5f);
    EXPECT_EQ(weaponDefinitions.pistol.knockback, 0.0f);
    EXPECT_EQ(weaponDefinitions.pistol.range, 0.0f);
}

TEST_F(WeaponDefinitionsTest, ReloadingAChangedFileOverwritesTheFieldsItHolds)
{
    writeFile("data/weapons.xml", distinctFile("weapons"));
    load();
    writeFile("data/weapons.xml", "<weapons><grenade mass=\"9\" lifetime=\"100\" bounceenergy=\"0.9\"/></weapons>");
    // The record is deliberately not reset between the two loads, so what remains of the first can
    // be seen.
    load();
    EXPECT_EQ(weaponDefinitions.grenade.mass, 9.0f);
    EXPECT_EQ(weaponDefinitions.grenade.lifetime, 100.0f);
    EXPECT_FLOAT_EQ(weaponDefinitions.grenade.bounceenergy, 0.9f);
    // The first load set this to 29. The second file has a grenade without damage, so the old
    // value is replaced by zero, not kept.
    EXPECT_EQ(weaponDefinitions.grenade.damage, 0);
    // The elements the second file lacks keep what the first read.
    const std::vector<Field>& all = fields();
    for (size_t i = 0; i < all.size(); ++i) {
        // Rocket stands in for the elements the second file lacks; its damage, for example, must
        // still be 36.
        if (std::string(all[i].element) == "rocket") {
            EXPECT_EQ(all[i].get(weaponDefinitions), valueFor(i, all[i].isInt)) << all[i].attribute;
        }
    }
}

// The file is read from disk only: a copy inside "data.zip" is not used.
TEST_F(WeaponDefinitionsTest, CopyInsideTheArchiveIsNotFound)
{
    const std::string staging = dir.file("staging");
    writeFile(staging + "/data/weapons.xml", distinctFile("weapons"));
    // Zipping from inside staging makes the entry's name exactly "data/weapons.xml". The archive
    // lands one level up, in the scratch directory, where addArchive finds it by its bare name.
    const std::string command = "cd '" + staging + "' && zip -q -X -r ../data.zip data >/dev/null";
    // Needs a shell and a zip tool on the machine. The test stops here without them, as the later
    // checks would mean nothing.
    ASSERT_EQ(std::system(command.c_str()), 0);
    {
        StdoutCapture quiet;
        // Drops the archives opened earlier, so the read below can only be served by the test's
        // own zip.
        resourceManager.closeArchives();
        ASSERT_TRUE(resourceManager.addArchive("data.zip"));
    }
    // The archive does serve it to the resource manager's readers.
    std::string viaArchive;
    {
        StdoutCapture quiet;
        viaArchive = readTextResource("data/weapons.xml");
    }
    // Proves the archive really holds a readable copy; without this, the failed load below could
    // simply come from a bad zip.
    EXPECT_NE(viaArchive.find("<pistol"), std::string::npos);

    weaponDefinitions = shippedWeaponDefinitions();
    // The only copy on disk lies under staging, so the relative path finds nothing in the scratch
    // directory.
    EXPECT_EQ(load(), "Can't load weapon definition file: data/weapons.xml\n");
    expectSame(shippedWeaponDefinitions(), weaponDefinitions);

    // Must come before the archive is reopened: "data.zip" is a relative name and would still mean
    // the test's zip while the scratch directory is current.
    workingDir.reset();
    StdoutCapture quiet;
    resourceManager.closeArchives();
    resourceManager.addArchive("data.zip");
}

// --- The weapon base ---

TEST(FireableWeaponTest, BaseDefaultsAndBehaviour)
{
    FireableWeapon weapon;
    EXPECT_EQ(weapon.nextFireTime, 0.0f);
    EXPECT_EQ(weapon.delay, 0.0f);
    EXPECT_EQ(weapon.knockback, 0.0f);
    EXPECT_EQ(weapon.damage, 0);
    EXPECT_EQ(weapon.range, 8096.0f);
    EXPECT_EQ(weapon.spread, 800.0f);
    EXPECT_FALSE(weapon.enemyWeapon);
    EXPECT_EQ(weapon.damageType, 0);

    // The base never fires and so never moves its fire time.
    weapon.nextFireTime = 50.0f;
    // The time, 1000, is well past the fire time of 50, so the refusal comes from the base itself
    // and not from a delay still running.
    EXPECT_FALSE(weapon.fire(nullptr, Vector(0, 0, 0), Vector(1, 0, 0), 1000.0f));
    EXPECT_EQ(weapon.nextFireTime, 50.0f);
    weapon.unfire(1000.0f);
    weapon.applyDefinition();
    EXPECT_EQ(weapon.delay, 0.0f);
    EXPECT_EQ(weapon.damage, 0);

    // A shot costs one round by default, and the last round leaves exactly 0.
    EXPECT_EQ(weapon.ammoAfterShot(10), 9);
    EXPECT_EQ(weapon.ammoAfterShot(1), 0);
}

// A kind in the way the weapons use the base: fire gated by isReady, next time moved by delay.
class GatedWeapon : public FireableWeapon {
public:
    bool fire(Body*, const Vector&, const Vector&, float now) override
    {
        if (!isReady(now))
            return false;
        // Counted from the moment of firing, not from the previous fire time, so a long wait does
        // not save up extra shots.
        nextFireTime = now + delay;
        return true;
    }
};

TEST(FireableWeaponTest, ReadinessFollowsTheFireTime)
{
    GatedWeapon weapon;
    weapon.delay = 500.0f;
    const Vector origin(0, 0, 0), direction(1, 0, 0);
    EXPECT_TRUE(weapon.isReady(0.0f));
    EXPECT_TRUE(weapon.fire(nullptr, origin, direction, 100.0f));
    // The shot at 100 moved the next one to 100 + 500 = 600, so a second shot at the same moment
    // is refused.
    EXPECT_FALSE(weapon.fire(nullptr, origin, direction, 100.0f));
    EXPECT_FALSE(weapon.isReady(599.9f));
    // The limit is inclusive: a weapon is ready at exactly its fire time.
    EXPECT_TRUE(weapon.isReady(600.0f));
    EXPECT_TRUE(weapon.fire(nullptr, origin, direction, 600.0f));

    // The shot at 600 had set the next to 1100. Clearing it lets the shot at 601 through.
    weapon.resetDelay();
    EXPECT_EQ(weapon.nextFireTime, 0.0f);
    EXPECT_TRUE(weapon.fire(nullptr, origin, direction, 601.0f));

    weapon.delay = 0.0f;
    // Still needed with a zero delay, because the shot at 601 left the fire time at 1101, which
    // would refuse 700.
    weapon.resetDelay();
    // With no delay each shot sets the fire time to 700 itself, and the inclusive limit lets the
    // next one fire at the same moment.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(weapon.fire(nullptr, origin, direction, 700.0f));
}

} // namespace
