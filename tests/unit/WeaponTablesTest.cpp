/*
 * Checks the program-wide weapon and ammo tables and the lookup functions that read them. The
 * expected rows stand here as two constant arrays, and a shared helper compares them with the
 * filled tables, first record by record and then through the lookups by id and by name. The other
 * tests change or miss records on purpose to pin down the edges: empty tables, ids out of range,
 * inexact names and doubled names. A lookup that finds nothing must answer "invalid" for a text or
 * -1 for a number and must leave the maps as they were.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "gameplay/weapons/WeaponMappings.h"
#include "support/TestFiles.h"

namespace {

// The tables are program-wide and other suites fill them, so each test starts from empty
// tables and puts back what it found.
class WeaponTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedWeapons = weaponMappings;
        savedAmmo = ammoMappings;
        weaponMappings.clear();
        ammoMappings.clear();
    }
    void TearDown() override
    {
        weaponMappings = savedWeapons;
        ammoMappings = savedAmmo;
    }

    std::map<int, WeaponMapping> savedWeapons;
    std::map<int, AmmoMapping> savedAmmo;
};

// The name is expected in two fields of the record, name and iconName. ammoType is an id in kAmmo:
// pistol is weapon 2 with ammo type 1, which is pistolammo.
struct WeaponRow {
    int id;
    const char* name;
    const char* displayName;
    int ammoType;
};

const WeaponRow kWeapons[] = {
    {1, "grapple", "Grappling Hook", 0},        {2, "pistol", "Pistol", 1},
    {3, "plasmagun", "Plasma Gun", 2},          {4, "shotgun", "Shotgun", 3},
    {5, "chaingun", "Chaingun", 4},             {6, "grenadelauncher", "Grenade Launcher", 5},
    {7, "rocketlauncher", "Rocket Launcher", 6}, {8, "railgun", "Railgun", 7},
    {9, "lightninggun", "Lightning Gun", 8},    {10, "swarm", "Swarm", 9},
    {11, "magneticgun", "Magnetic Gun", 10},
};

struct AmmoRow {
    int id;
    const char* name;
    const char* displayName;
};

// These ids start at 0 while weapon ids start at 1, so an ammo type of 0 is a real reference, not
// a missing value.
const AmmoRow kAmmo[] = {
    {0, "grappleammo", "Grapple Ammo"}, {1, "pistolammo", "Pistol Ammo"},  {2, "plasmagunammo", "Plasma"},
    {3, "shotgunammo", "Shells"},       {4, "chaingunammo", "Bullets"},    {5, "grenadelauncherammo", "Grenades"},
    {6, "rocketlauncherammo", "Rockets"}, {7, "railgunammo", "Rails"},     {8, "lightninggunammo", "Lightning"},
    {9, "swarmammo", "Swarm Ammo"},     {10, "magneticammo", "Magnetic Ammo"},
};

void expectFullTables()
{
    // A failed ASSERT leaves this helper but not the test that called it. Eleven records in the
    // map and eleven distinct ids found below also prove that no extra record is there.
    ASSERT_EQ(weaponMappings.size(), 11u);
    ASSERT_EQ(ammoMappings.size(), 11u);
    for (const WeaponRow& row : kWeapons) {
        SCOPED_TRACE(row.name);
        const WeaponMapping& record = weaponMappings.at(row.id);
        EXPECT_EQ(record.id, row.id);
        EXPECT_EQ(record.name, row.name);
        EXPECT_EQ(record.iconName, row.name);
        EXPECT_EQ(record.displayName, row.displayName);
        EXPECT_EQ(record.ammoType, row.ammoType);
        EXPECT_EQ(getWeaponName(row.id), row.name);
        EXPECT_EQ(getWeaponIconName(row.id), row.name);
        EXPECT_EQ(getWeaponDisplayName(row.id), row.displayName);
        EXPECT_EQ(getWeaponAmmoType(row.id), row.ammoType);
        // The way back from name to id must land on the same row.
        EXPECT_EQ(getWeaponIdByName(row.name), row.id);
    }
    for (const AmmoRow& row : kAmmo) {
        SCOPED_TRACE(row.name);
        const AmmoMapping& record = ammoMappings.at(row.id);
        EXPECT_EQ(record.id, row.id);
        EXPECT_EQ(record.name, row.name);
        EXPECT_EQ(record.displayName, row.displayName);
        EXPECT_EQ(getAmmoName(row.id), row.name);
        EXPECT_EQ(getAmmoDisplayName(row.id), row.displayName);
        EXPECT_EQ(getAmmoIdByName(row.name), row.id);
    }
}

TEST_F(WeaponTablesTest, EveryLookupFindsNothingBeforeTheTablesAreFilled)
{
    // The range reaches past both ends of both tables: weapon ids run from 1 to 11, ammo ids from
    // 0 to 10.
    for (int id = -1; id <= 12; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(getWeaponDisplayName(id), "invalid");
        EXPECT_EQ(getWeaponName(id), "invalid");
        EXPECT_EQ(getWeaponIconName(id), "invalid");
        // The number for a miss is -1 because 0 is the grapple's ammo type.
        EXPECT_EQ(getWeaponAmmoType(id), -1);
        EXPECT_EQ(getAmmoDisplayName(id), "invalid");
        EXPECT_EQ(getAmmoName(id), "invalid");
    }
    EXPECT_EQ(getWeaponIdByName("pistol"), -1);
    EXPECT_EQ(getAmmoIdByName("pistolammo"), -1);
    // Looking up must not have made records.
    EXPECT_TRUE(weaponMappings.empty());
    EXPECT_TRUE(ammoMappings.empty());
}

TEST_F(WeaponTablesTest, FillHoldsEveryRowAndARepeatRewritesTheSameRows)
{
    initWeaponMappings();
    expectFullTables();

    // A second fill overwrites a damaged record field by field and adds nothing.
    weaponMappings[4].name = "boomstick";
    // No ammo row has the id 42, so the second check fails unless the fill puts the shotgun's 3
    // back.
    weaponMappings[4].ammoType = 42;
    ammoMappings[3].displayName = "";
    initWeaponMappings();
    expectFullTables();
}

TEST_F(WeaponTablesTest, LookupsOutsideTheTablesGiveInvalidAndAddNoRecords)
{
    initWeaponMappings();
    // Id 0 is a miss among the weapons but a hit among the ammo rows, as the Grapple Ammo line
    // below shows.
    EXPECT_EQ(getWeaponDisplayName(0), "invalid");
    EXPECT_EQ(getWeaponName(12), "invalid");
    EXPECT_EQ(getWeaponIconName(-1), "invalid");
    EXPECT_EQ(getWeaponAmmoType(0), -1);
    EXPECT_EQ(getWeaponAmmoType(12), -1);
    EXPECT_EQ(getAmmoName(11), "invalid");
    EXPECT_EQ(getAmmoDisplayName(-1), "invalid");
    EXPECT_EQ(getAmmoDisplayName(0), "Grapple Ammo");
    // Indexing a std::map with an unknown key inserts an empty record, so an unchanged size shows
    // that the misses were not looked up that way.
    EXPECT_EQ(weaponMappings.size(), 11u);
    EXPECT_EQ(ammoMappings.size(), 11u);
}

TEST_F(WeaponTablesTest, NamesMatchWholeAndWithCase)
{
    initWeaponMappings();
    struct Case {
        const char* name;
        int weapon;
        int ammo;
    };
    // Each name is asked of both tables. "shotgun" must not match "shotgunammo" or the reverse,
    // and display names such as "Shells" are not keys.
    const Case cases[] = {
        {"grapple", 1, -1},      {"magneticgun", 11, -1}, {"Grapple", -1, -1},   {"", -1, -1},
        {"Pistol", -1, -1},      {"pistol ", -1, -1},     {"pisto", -1, -1},     {"shotgunammo", -1, 3},
        {"shotgun", 4, -1},      {"magneticammo", -1, 10}, {"grappleammo", -1, 0}, {"Shells", -1, -1},
        {"Grappling Hook", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(getWeaponIdByName(c.name), c.weapon);
        EXPECT_EQ(getAmmoIdByName(c.name), c.ammo);
    }
}

TEST_F(WeaponTablesTest, WithTwoRecordsOfOneNameTheHighestIdWins)
{
    initWeaponMappings();
    // Ids 2 and 9 now share this name. A search in ascending order that stopped at its first match
    // would give 2.
    weaponMappings[9].name = "pistol";
    ammoMappings[7].name = "pistolammo";
    EXPECT_EQ(getWeaponIdByName("pistol"), 9);
    EXPECT_EQ(getAmmoIdByName("pistolammo"), 7);
}

// The HUD draws "data/images/" + icon name + ".png" for every weapon it shows.
TEST_F(WeaponTablesTest, ShippedImagesExistForEveryWeaponIcon)
{
    initWeaponMappings();
    // The walk goes over the filled table, not kWeapons, so a weapon added there later has its
    // image checked too.
    for (const auto& entry : weaponMappings) {
        const std::string path = std::string(BX_GAME_DIR) + "/data/images/" + entry.second.iconName + ".png";
        EXPECT_TRUE(fileExists(path)) << path;
    }
}

} // namespace
