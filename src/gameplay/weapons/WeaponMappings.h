#pragma once
#include <map>
#include <string>

// The one vocabulary of weapon and ammunition identities. Weapon ids 1..11 are also the
// inventory slots; weapon n fires ammunition type n - 1. Both tables are empty until the
// game rules call initWeaponMappings, and every lookup before that finds nothing.

class WeaponMapping {
public:
    WeaponMapping();
    WeaponMapping(int id, int ammoType, const std::string& displayName, const std::string& name,
                  const std::string& iconName);
    virtual ~WeaponMapping();

    int id;
    int ammoType;
    std::string displayName;
    // The weapon's word in console commands, level parameters and file names.
    std::string name;
    // The HUD makes "data/images/" + iconName + ".png" of it.
    std::string iconName;
};

class AmmoMapping {
public:
    AmmoMapping();
    AmmoMapping(int id, const std::string& displayName, const std::string& name);
    virtual ~AmmoMapping();

    int id;
    std::string displayName;
    std::string name;
};

// Defined first among the static objects (core/app/StaticObjects.cpp).
extern std::map<int, WeaponMapping> weaponMappings;
extern std::map<int, AmmoMapping> ammoMappings;

constexpr int kFirstWeaponId = 1;
constexpr int kLastWeaponId = 11;
constexpr int kFirstAmmoId = 0;
constexpr int kLastAmmoId = 10;

// Fills both tables; calling it again rewrites the same rows.
void initWeaponMappings();

// Lookups by id give "invalid" (or -1) for an id the table does not hold; they never add rows.
std::string getWeaponDisplayName(int id);
std::string getWeaponName(int id);
std::string getWeaponIconName(int id);
int getWeaponAmmoType(int id);
std::string getAmmoDisplayName(int id);
std::string getAmmoName(int id);

// Exact, case-sensitive match on the internal name; -1 when nothing matches.
int getWeaponIdByName(const std::string& name);
int getAmmoIdByName(const std::string& name);
