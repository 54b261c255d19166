#include "gameplay/weapons/WeaponDefinitions.h"

#include <iostream>

#include <tinyxml.h>

#include "core/util/XmlUtil.h"

const char* const kWeaponDefinitionFile = "data/weapons.xml";

namespace {

// Keep in step with game/data/weapons.xml (a test compares the two). Constant, so the record
// below is filled before any code runs, whatever the order of static construction.
constexpr WeaponDefinitions kShipped = {
    /* pistol */ {20, 400.0f, 20.0f, 8096.0f, 15, 250.0f, 15.0f},
    /* plasmagun */ {6, 66.0f, 8.0f, 1600.0f, 60.0f},
    /* magneticgun */ {30, 600.0f, 96.0f},
    /* shotgun */ {10, 10, 900.0f, 8.0f, 900.0f, 180.0f},
    /* chaingun */ {12, 100.0f, 15.0f, 4000.0f, 160.0f, 8, 16.0f},
    /* grenade */ {120, 800.0f, 72.0f, 5.0f, 2500.0f, 320.0f, 0.45f},
    /* rocket */ {110, 900.0f, 56.0f, 450.0f, 3.0f},
    /* railgun */ {100, 1200.0f, 60.0f, 8096.0f},
    /* lightninggun */ {4, 50.0f, 4.0f, 480.0f, 24.0f},
};

} // namespace

WeaponDefinitions shippedWeaponDefinitions()
{
    return kShipped;
}

// Starting from the shipped numbers rather than zeros means a missing or broken file still
// leaves weapons that fire, hurt and launch grenades that move.
WeaponDefinitions weaponDefinitions = kShipped;

namespace {

void readInt(const TiXmlElement* element, const char* attribute, int& field)
{
    field = getIntAttribute(element, attribute);
}

void readFloat(const TiXmlElement* element, const char* attribute, float& field)
{
    field = getFloatAttribute(element, attribute);
}

void readPistol(const TiXmlElement* e, PistolDefinition& d)
{
    readInt(e, "damage", d.damage);
    readFloat(e, "delay", d.delay);
    readFloat(e, "knockback", d.knockback);
    readFloat(e, "range", d.range);
    readInt(e, "dualdamage", d.dualdamage);
    readFloat(e, "dualdelay", d.dualdelay);
    readFloat(e, "dualknockback", d.dualknockback);
}

void readPlasmagun(const TiXmlElement* e, PlasmagunDefinition& d)
{
    readInt(e, "damage", d.damage);
    readFloat(e, "delay", d.delay);
    readFloat(e, "knockback", d.knockback);
    readFloat(e, "range", d.range);
    readFloat(e, "spread", d.spread);
}

void readMagneticgun(const TiXmlElement* e, MagneticgunDefinition& d)
{
    readInt(e, "damage", d.damage);
    readFloat(e, "delay", d.delay);
    readFloat(e, "radius", d.radius);
}

void readShotgun(const TiXmlElement* e, ShotgunDefinition& d)
{
    readInt(e, "numshots", d.numshots);
    readInt(e, "damage", d.damage);
    readFloat(e, "delay", d.delay);
    readFloat(e, "knockback", d.knockback);
    readFloat(e, "range", d.range);
    readFloat(e, "spread", d.spread);
}

void readChaingun(const TiXmlElement* e, ChaingunDefinition& d)
{
    readInt(e, "damage", d.damage);
    readFloat(e, "delay", d.delay);
    readFloat(e, "knockback", d.knockback);
    readFloat(e, "range", d.range);
    readFloat(e, "spread", d.spread);
    readInt(e, "explosiondamage", d.explosiondamage);
    readFloat(e, "explosionradius", d.explosionradius);
}

void readGrenade(const TiXmlElement* e, GrenadeDefinition& d)
{
    readInt(e, "damage", d.damage);
    readFloat(e, "delay", d.delay);
    readFloat(e, "radius", d.radius);
    readFloat(e, "mass", d.mass);
    readFloat(e, "lifetime", d.lifetime);
    readFloat(e, "speed", d.speed);
    readFloat(e, "bounceenergy", d.bounceenergy);
}

void readRocket(const TiXmlElement* e, RocketDefinition& d)
{
    readInt(e, "damage", d.damage);
    readFloat(e, "delay", d.delay);
    readFloat(e, "radius", d.radius);
    readFloat(e, "speed", d.speed);
    readFloat(e, "knockback", d.knockback);
}

void readRailgun(const TiXmlElement* e, RailgunDefinition& d)
{
    readInt(e, "damage", d.damage);
    readFloat(e, "delay", d.delay);
    readFloat(e, "knockback", d.knockback);
    readFloat(e, "range", d.range);
}

void readLightninggun(const TiXmlElement* e, LightninggunDefinition& d)
{
    readInt(e, "damage", d.damage);
    readFloat(e, "delay", d.delay);
    readFloat(e, "knockback", d.knockback);
    readFloat(e, "range", d.range);
    readFloat(e, "spread", d.spread);
}

// Reads one weapon's element into `fields`, or says it is missing and leaves them.
template <class Fields>
void readElement(const TiXmlElement* root, const char* name, const std::string& path, Fields& fields,
                 void (*read)(const TiXmlElement*, Fields&))
{
    const TiXmlElement* element = root->FirstChildElement(name);
    if (!element) {
        std::cout << "Couldn't read " << name << " weapon info from: " << path << std::endl;
        return;
    }
    read(element, fields);
}

} // namespace

void loadWeaponDefinitionsFrom(const std::string& path)
{
    // Straight from disk: this file is never taken from "data.zip".
    TiXmlDocument document(path);
    if (!document.LoadFile()) {
        std::cout << "Can't load weapon definition file: " << path << std::endl;
        return;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root) {
        std::cout << "Weapon definition file has no root element: " << path << std::endl;
        return;
    }
    WeaponDefinitions& d = weaponDefinitions;
    readElement(root, "pistol", path, d.pistol, readPistol);
    readElement(root, "plasmagun", path, d.plasmagun, readPlasmagun);
    readElement(root, "magneticgun", path, d.magneticgun, readMagneticgun);
    readElement(root, "shotgun", path, d.shotgun, readShotgun);
    readElement(root, "chaingun", path, d.chaingun, readChaingun);
    readElement(root, "grenade", path, d.grenade, readGrenade);
    readElement(root, "rocket", path, d.rocket, readRocket);
    readElement(root, "railgun", path, d.railgun, readRailgun);
    readElement(root, "lightninggun", path, d.lightninggun, readLightninggun);
}

void loadWeaponDefinitions()
{
    loadWeaponDefinitionsFrom(kWeaponDefinitionFile);
}
