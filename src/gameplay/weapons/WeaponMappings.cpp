/*
 * Fills the shared weapon and ammo tables from two constant row lists, then answers lookups both
 * ways: from an id to its names or ammo type, and from a name back to its id. initWeaponMappings
 * has to run before the rows listed here can be found. A miss is reported by value, "invalid" for
 * text and -1 for numbers. The id lookups go through find, so asking for an unknown id does not
 * add an entry.
 */
#include "gameplay/weapons/WeaponMappings.h"

// The tables themselves are defined in core/app/StaticObjects.cpp, ahead of every other
// static object.

static const char* const kInvalid = "invalid";

// Needed by the table's operator[], which default-constructs an entry before initWeaponMappings
// fills it in.
WeaponMapping::WeaponMapping() : id(0), ammoType(0) {}

WeaponMapping::WeaponMapping(int id, int ammoType, const std::string& displayName, const std::string& name,
                             const std::string& iconName)
    : id(id), ammoType(ammoType), displayName(displayName), name(name), iconName(iconName)
{
}

WeaponMapping::~WeaponMapping() = default;

AmmoMapping::AmmoMapping() : id(0) {}

AmmoMapping::AmmoMapping(int id, const std::string& displayName, const std::string& name)
    : id(id), displayName(displayName), name(name)
{
}

AmmoMapping::~AmmoMapping() = default;

namespace {

// The internal name comes before the display name here, the reverse of the WeaponMapping
// constructor's order.
struct WeaponRow {
    int id;
    const char* name;
    const char* displayName;
};

struct AmmoRow {
    int id;
    const char* name;
    const char* displayName;
};

const WeaponRow kWeaponRows[] = {
    {1, "grapple", "Grappling Hook"},
    {2, "pistol", "Pistol"},
    {3, "plasmagun", "Plasma Gun"},
    {4, "shotgun", "Shotgun"},
    {5, "chaingun", "Chaingun"},
    {6, "grenadelauncher", "Grenade Launcher"},
    {7, "rocketlauncher", "Rocket Launcher"},
    {8, "railgun", "Railgun"},
    {9, "lightninggun", "Lightning Gun"},
    {10, "swarm", "Swarm"},
    {11, "magneticgun", "Magnetic Gun"},
};

// Ammo ids start at 0, one below the weapon they feed: weapon 4, the shotgun, uses row 3,
// "shotgunammo". A weapon added to the list above needs its ammo at the matching id here.
const AmmoRow kAmmoRows[] = {
    {0, "grappleammo", "Grapple Ammo"},
    {1, "pistolammo", "Pistol Ammo"},
    {2, "plasmagunammo", "Plasma"},
    {3, "shotgunammo", "Shells"},
    {4, "chaingunammo", "Bullets"},
    {5, "grenadelauncherammo", "Grenades"},
    {6, "rocketlauncherammo", "Rockets"},
    {7, "railgunammo", "Rails"},
    {8, "lightninggunammo", "Lightning"},
    {9, "swarmammo", "Swarm Ammo"},
    {10, "magneticammo", "Magnetic Ammo"},
};

// Points into the table itself, so the result is good for as long as the entry stays there; null
// when the id is unknown.
const WeaponMapping* findWeapon(int id)
{
    auto it = weaponMappings.find(id);
    return it == weaponMappings.end() ? nullptr : &it->second;
}

const AmmoMapping* findAmmo(int id)
{
    auto it = ammoMappings.find(id);
    return it == ammoMappings.end() ? nullptr : &it->second;
}

// The last match wins; with unique names that is the only one.
template <class Table>
int idByName(const Table& table, const std::string& name)
{
    // Cannot be mistaken for a listed id, as those start at 0.
    int found = -1;
    for (const auto& entry : table)
        if (entry.second.name == name)
            found = entry.first;
    return found;
}

} // namespace

void initWeaponMappings()
{
    for (const WeaponRow& row : kWeaponRows) {
        // Creates the entry or reuses the one already there, so a second call rewrites the same
        // ids without duplicating them.
        WeaponMapping& mapping = weaponMappings[row.id];
        mapping.id = row.id;
        // Relies on the two lists staying one apart: weapon 1 gets ammo 0, weapon 11 gets ammo 10.
        mapping.ammoType = row.id - 1;
        mapping.displayName = row.displayName;
        mapping.name = row.name;
        mapping.iconName = row.name;
    }
    for (const AmmoRow& row : kAmmoRows) {
        AmmoMapping& mapping = ammoMappings[row.id];
        mapping.id = row.id;
        mapping.displayName = row.displayName;
        mapping.name = row.name;
    }
}

std::string getWeaponDisplayName(int id)
{
    const WeaponMapping* mapping = findWeapon(id);
    return mapping ? mapping->displayName : kInvalid;
}

std::string getWeaponName(int id)
{
    const WeaponMapping* mapping = findWeapon(id);
    return mapping ? mapping->name : kInvalid;
}

std::string getWeaponIconName(int id)
{
    const WeaponMapping* mapping = findWeapon(id);
    return mapping ? mapping->iconName : kInvalid;
}

// 0 is a real ammo type, the grapple's, so callers must compare with -1 to detect an unknown
// weapon.
int getWeaponAmmoType(int id)
{
    const WeaponMapping* mapping = findWeapon(id);
    return mapping ? mapping->ammoType : -1;
}

std::string getAmmoDisplayName(int id)
{
    const AmmoMapping* mapping = findAmmo(id);
    return mapping ? mapping->displayName : kInvalid;
}

std::string getAmmoName(int id)
{
    const AmmoMapping* mapping = findAmmo(id);
    return mapping ? mapping->name : kInvalid;
}

// Matches the internal name exactly, case included: "shotgun" gives 4, while the display name
// "Shotgun" gives -1.
int getWeaponIdByName(const std::string& name)
{
    return idByName(weaponMappings, name);
}

// Takes the ammo's own name, not the weapon's: "shotgunammo" gives 3, "shotgun" gives -1.
int getAmmoIdByName(const std::string& name)
{
    return idByName(ammoMappings, name);
}
