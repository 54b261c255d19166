#pragma once
#include <string>
#include <vector>

// The tunable numbers of the player's weapons, read from "data/weapons.xml". Each group is
// one element of the file, each field one attribute of it.

struct PistolDefinition {
    int damage;
    float delay;
    float knockback;
    float range;
    int dualdamage;
    float dualdelay;
    float dualknockback;
};

struct PlasmagunDefinition {
    int damage;
    float delay;
    float knockback;
    float range;
    float spread;
};

struct MagneticgunDefinition {
    int damage;
    float delay;
    float radius;
};

struct ShotgunDefinition {
    int numshots;
    int damage;
    float delay;
    float knockback;
    float range;
    float spread;
};

struct ChaingunDefinition {
    int damage;
    float delay;
    float knockback;
    float range;
    float spread;
    int explosiondamage;
    float explosionradius;
};

struct GrenadeDefinition {
    int damage;
    float delay;
    float radius;
    float mass;
    float lifetime;
    float speed;
    float bounceenergy;
};

struct RocketDefinition {
    int damage;
    float delay;
    float radius;
    float speed;
    float knockback;
};

struct RailgunDefinition {
    int damage;
    float delay;
    float knockback;
    float range;
};

struct LightninggunDefinition {
    int damage;
    float delay;
    float knockback;
    float range;
    float spread;
};

struct WeaponDefinitions {
    PistolDefinition pistol;
    PlasmagunDefinition plasmagun;
    MagneticgunDefinition magneticgun;
    ShotgunDefinition shotgun;
    ChaingunDefinition chaingun;
    GrenadeDefinition grenade;
    RocketDefinition rocket;
    RailgunDefinition railgun;
    LightninggunDefinition lightninggun;
};

// The values the shipped "data/weapons.xml" holds. weaponDefinitions starts out with them, so
// a missing or broken file still leaves every weapon usable numbers.
WeaponDefinitions shippedWeaponDefinitions();

extern WeaponDefinitions weaponDefinitions;

extern const char* const kWeaponDefinitionFile;

// Reads "data/weapons.xml" from disk (never from "data.zip") into weaponDefinitions. A file
// that cannot be read changes nothing (and gives false); a missing element keeps its fields; a
// present element sets every attribute it lacks to 0. The messages go to standard output and,
// when `problems` is given, are added to it as well.
bool loadWeaponDefinitions(std::vector<std::string>* problems = nullptr);
// The same from any path; the messages name that path.
bool loadWeaponDefinitionsFrom(const std::string& path, std::vector<std::string>* problems = nullptr);
