#include "gameplay/weapons/WeaponDefinitions.h"

#include <cstring>
#include <iostream>
#include <memory>

#include <tinyxml.h>

#include "core/resources/FileOps.h"
#include "core/resources/ResourceManager.h"
#include "core/util/Bounds.h"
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

// What each attribute may hold. Damage times the largest power-up factor still fits an int,
// a shot never makes more pellets than the particle budget can show, and a bounce never adds
// energy.
struct AttributeRange {
    const char* attribute;
    float lo;
    float hi;
};

const AttributeRange kRanges[] = {
    {"damage", 0, 10000},       {"dualdamage", 0, 10000},      {"explosiondamage", 0, 10000},
    {"numshots", 0, 100},       {"delay", 0, 60000},           {"dualdelay", 0, 60000},
    {"lifetime", 0, 60000},     {"knockback", -10000, 10000},  {"dualknockback", -10000, 10000},
    {"range", 0, 100000},       {"spread", 0, 100000},         {"radius", 0, 10000},
    {"explosionradius", 0, 10000}, {"mass", 0, 10000},         {"speed", 0, 100000},
    {"bounceenergy", 0, 1},
};

const AttributeRange& rangeOf(const char* attribute)
{
    for (const AttributeRange& range : kRanges)
        if (std::strcmp(range.attribute, attribute) == 0)
            return range;
    static const AttributeRange unbounded = {"", -1e9f, 1e9f};
    return unbounded;
}

// One weapon's element of the file, read with every value held to its range.
struct FieldReader {
    const TiXmlElement* element;
    const std::string& path;

    void integer(const char* attribute, int& field) const
    {
        const AttributeRange& range = rangeOf(attribute);
        field = boundDefinitionInt(getIntAttribute(element, attribute), static_cast<int>(range.lo),
                                   static_cast<int>(range.hi), path, element->Value(), attribute);
    }

    void number(const char* attribute, float& field) const
    {
        const AttributeRange& range = rangeOf(attribute);
        field = boundDefinitionFloat(getFloatAttribute(element, attribute), range.lo, range.hi, path,
                                     element->Value(), attribute);
    }
};

void readPistol(const FieldReader& r, PistolDefinition& d)
{
    r.integer("damage", d.damage);
    r.number("delay", d.delay);
    r.number("knockback", d.knockback);
    r.number("range", d.range);
    r.integer("dualdamage", d.dualdamage);
    r.number("dualdelay", d.dualdelay);
    r.number("dualknockback", d.dualknockback);
}

void readPlasmagun(const FieldReader& r, PlasmagunDefinition& d)
{
    r.integer("damage", d.damage);
    r.number("delay", d.delay);
    r.number("knockback", d.knockback);
    r.number("range", d.range);
    r.number("spread", d.spread);
}

void readMagneticgun(const FieldReader& r, MagneticgunDefinition& d)
{
    r.integer("damage", d.damage);
    r.number("delay", d.delay);
    r.number("radius", d.radius);
}

void readShotgun(const FieldReader& r, ShotgunDefinition& d)
{
    r.integer("numshots", d.numshots);
    r.integer("damage", d.damage);
    r.number("delay", d.delay);
    r.number("knockback", d.knockback);
    r.number("range", d.range);
    r.number("spread", d.spread);
}

void readChaingun(const FieldReader& r, ChaingunDefinition& d)
{
    r.integer("damage", d.damage);
    r.number("delay", d.delay);
    r.number("knockback", d.knockback);
    r.number("range", d.range);
    r.number("spread", d.spread);
    r.integer("explosiondamage", d.explosiondamage);
    r.number("explosionradius", d.explosionradius);
}

void readGrenade(const FieldReader& r, GrenadeDefinition& d)
{
    r.integer("damage", d.damage);
    r.number("delay", d.delay);
    r.number("radius", d.radius);
    r.number("mass", d.mass);
    r.number("lifetime", d.lifetime);
    r.number("speed", d.speed);
    r.number("bounceenergy", d.bounceenergy);
}

void readRocket(const FieldReader& r, RocketDefinition& d)
{
    r.integer("damage", d.damage);
    r.number("delay", d.delay);
    r.number("radius", d.radius);
    r.number("speed", d.speed);
    r.number("knockback", d.knockback);
}

void readRailgun(const FieldReader& r, RailgunDefinition& d)
{
    r.integer("damage", d.damage);
    r.number("delay", d.delay);
    r.number("knockback", d.knockback);
    r.number("range", d.range);
}

void readLightninggun(const FieldReader& r, LightninggunDefinition& d)
{
    r.integer("damage", d.damage);
    r.number("delay", d.delay);
    r.number("knockback", d.knockback);
    r.number("range", d.range);
    r.number("spread", d.spread);
}

// The log line, and for the caller's list the same with the reason, when there is one.
void tell(std::vector<std::string>* problems, const std::string& message, const std::string& reason = "")
{
    std::cout << message << std::endl;
    if (problems)
        problems->push_back(reason.empty() ? message : message + " (" + reason + ")");
}

// Reads one weapon's element into `fields`, or says it is missing and leaves them.
template <class Fields>
void readElement(const TiXmlElement* root, const char* name, const std::string& path, Fields& fields,
                 void (*read)(const FieldReader&, Fields&), std::vector<std::string>* problems)
{
    const TiXmlElement* element = root->FirstChildElement(name);
    if (!element) {
        tell(problems, std::string("Couldn't read ") + name + " weapon info from: " + path);
        return;
    }
    read(FieldReader{element, path}, fields);
}

} // namespace

bool loadWeaponDefinitionsFrom(const std::string& path, std::vector<std::string>* problems)
{
    // Straight from disk: this file is never taken from "data.zip". Read by us and parsed
    // through parseXmlText, which keeps TinyXML inside the buffer at a truncated last character.
    TiXmlDocument document(path);
    std::size_t size = 0;
    bool failed = false;
    std::unique_ptr<char[]> text(readDiskFile(path, &size, &failed));
    if (text)
        parseXmlText(document, text.get(), size);
    if (!text || document.Error()) {
        std::string reason = "there is no such file, or it cannot be read";
        if (text) {
            reason = document.ErrorDesc();
            if (document.ErrorRow() > 0)
                reason = "line " + std::to_string(document.ErrorRow()) + ": " + reason;
        }
        tell(problems, "Can't load weapon definition file: " + path, reason);
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root) {
        tell(problems, "Weapon definition file has no root element: " + path);
        return false;
    }
    WeaponDefinitions& d = weaponDefinitions;
    readElement(root, "pistol", path, d.pistol, readPistol, problems);
    readElement(root, "plasmagun", path, d.plasmagun, readPlasmagun, problems);
    readElement(root, "magneticgun", path, d.magneticgun, readMagneticgun, problems);
    readElement(root, "shotgun", path, d.shotgun, readShotgun, problems);
    readElement(root, "chaingun", path, d.chaingun, readChaingun, problems);
    readElement(root, "grenade", path, d.grenade, readGrenade, problems);
    readElement(root, "rocket", path, d.rocket, readRocket, problems);
    readElement(root, "railgun", path, d.railgun, readRailgun, problems);
    readElement(root, "lightninggun", path, d.lightninggun, readLightninggun, problems);
    return true;
}

bool loadWeaponDefinitions(std::vector<std::string>* problems)
{
    return loadWeaponDefinitionsFrom(kWeaponDefinitionFile, problems);
}
