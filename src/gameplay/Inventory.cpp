#include "gameplay/Inventory.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <tinyxml.h>

#include "core/console/CommandInterpreter.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/util/Bounds.h"
#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "gameplay/GameBody.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerProperties.h"
#include "gameplay/weapons/ChaingunWeapon.h"
#include "gameplay/weapons/GrappleWeapon.h"
#include "gameplay/weapons/GrenadeWeapon.h"
#include "gameplay/weapons/LightningWeapon.h"
#include "gameplay/weapons/PistolWeapon.h"
#include "gameplay/weapons/PlasmaWeapon.h"
#include "gameplay/weapons/RailgunWeapon.h"
#include "gameplay/weapons/RocketWeapon.h"
#include "gameplay/weapons/ShotgunWeapon.h"
#include "gameplay/weapons/SwarmWeapon.h"
#include "gameplay/weapons/FireableWeapon.h"
#include "gameplay/weapons/WeaponDefinitions.h"
#include "gameplay/weapons/WeaponMappings.h"
#include "presentation/sound/ISound.h"

namespace {

// Ammunition types 0, 1 and 9 (grapple, pistol, swarm) never run out; 2..8 are counted.
const int kUnlimited = -1;
const int kSwarmAmmoType = 9;
const int kAmmoCap = 999;
// Empty clicks and quad firing sounds repeat at most this often.
const float kSoundRepeatMs = 500.0f;
// An empty weapon gives way to the best loaded one this long after the click.
const float kEmptySwitchDelayMs = 800.0f;

// Maximum per ammunition type 0..9 (the type of slot s is s - 1).
const int kMaxAmmo[] = {-1, -1, 300, 50, 300, 50, 50, 50, 300, -1};

bool isUnlimitedType(int type)
{
    return type == 0 || type == 1 || type == kSwarmAmmoType;
}

bool isLoaded(int count)
{
    return count > 0 || count == kUnlimited;
}

// A count typed or read from a save: unlimited, or 0 to the cap the pickups keep to.
int boundedAmmoCount(int count)
{
    return count == kUnlimited ? count : std::max(0, std::min(count, kAmmoCap));
}

// Decimal integer of a command argument; text that is no number gives 0, and values beyond
// an int saturate.
int argInt(int index)
{
    return parseLeadingInt(getCommandArg(index));
}

bool hasArg(int index)
{
    return commandArgCount > index;
}

// The number after the first character of an attribute name ("w10" -> 10); false when the
// rest is not a whole decimal integer.
bool attributeNumber(const char* name, int& number)
{
    if (!name || !name[0] || !name[1])
        return false;
    const char* digits = name + 1;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(digits, &end, 10);
    if (end == digits || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    number = static_cast<int>(value);
    return true;
}

// Fills `table` from every attribute of `element`; names that carry no number are skipped
// with a message, so one bad entry does not land in slot or type 0.
void readNumberedTable(const TiXmlElement* element, std::map<int, int>& table)
{
    if (!element)
        return;
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
        int number = 0;
        if (!attributeNumber(attribute->Name(), number)) {
            std::cout << "Inventory: ignoring attribute " << attribute->Name() << " of element "
                      << element->Value() << " in the saved inventory" << std::endl;
            continue;
        }
        table[number] = parseLeadingInt(attribute->Value());
    }
}

void writeNumberedTable(TiXmlElement* element, char prefix, const std::map<int, int>& table)
{
    for (const auto& entry : table) {
        char name[32];
        std::snprintf(name, sizeof name, "%c%d", prefix, entry.first);
        char value[32];
        std::snprintf(value, sizeof value, "%d", entry.second);
        setStringAttribute(element, name, value);
    }
}

// ---- console commands; the player is the bundle's ----

void giveAllCommand()
{
    Player* player = gameplayPlayer();
    if (!player)
        return;
    player->inventory.giveAllWeapons();
    player->inventory.maxAllAmmo();
}

void giveCommand()
{
    Player* player = gameplayPlayer();
    if (!player || !hasArg(0))
        return;
    Inventory& inventory = player->inventory;
    const std::string& what = getCommandArg(0);
    if (what == "all") {
        inventory.giveAllWeapons();
        inventory.maxAllAmmo();
    } else if (what == "modest") {
        inventory.giveAllWithMaxAmmo();
    } else if (what == "quad") {
        player->giveQuadDamage(4.0f);
    } else if (what == "invincibility") {
        player->giveInvincibility(0.0f);
    } else if (what == "megaquad") {
        player->giveQuadDamage(8.0f);
    } else if (what == "health") {
        player->setHealth(hasArg(1) ? argInt(1) : 100);
        // As a poisoning pickup does: left alive with no health, he died at the first touch,
        // and a save made then could never be loaded.
        if (player->health <= 0)
            player->die();
    } else if (what == "armour" || what == "armor") {
        if (hasArg(1))
            player->setArmour(argInt(1));
        else
            player->giveArmour(100);
    } else if (what == "cash") {
        player->addCash(hasArg(1) ? argInt(1) : 5);
    } else if (what == "ammo") {
        inventory.maxAllAmmo();
    } else if (what == "weapons") {
        inventory.giveAllWeapons();
    } else if (getWeaponIdByName(what) != -1) {
        const int slot = getWeaponIdByName(what);
        // Owned, it would be a weapon in hand that never fires, clicks or gives way.
        if (!inventory.weaponAt(slot))
            consolePrint("give: the " + getWeaponDisplayName(slot) + " is not a weapon of this game");
        else
            inventory.giveWeapon(slot);
    } else if (getAmmoIdByName(what) != -1) {
        const int type = getAmmoIdByName(what);
        if (hasArg(1))
            inventory.ammo[type] = boundedAmmoCount(argInt(1));
        else
            inventory.addAmmo(type, 5);
    }
}

void useItemCommand()
{
    if (!hasArg(0)) {
        consolePrint("Usage: useitem itemname");
        return;
    }
    if (Player* player = gameplayPlayer())
        player->inventory.useItem(getCommandArg(0));
}

void upgradeCommand()
{
    Player* player = gameplayPlayer();
    if (!player || !hasArg(0))
        return;
    PlayerProperties& properties = player->properties;
    const std::string& what = getCommandArg(0);
    if (what == "swarm") {
        const int level = hasArg(1) ? argInt(1) : saturatingAdd(properties.swarmLevel, 1);
        if (level != properties.swarmLevel && level <= 5)
            properties.swarmLevel = level;
    } else if (what == "health") {
        properties.setHealthLevel(hasArg(1) ? argInt(1) : saturatingAdd(properties.healthLevel, 1));
    } else if (what == "armour" || what == "armor") {
        properties.setArmourLevel(hasArg(1) ? argInt(1) : saturatingAdd(properties.armourLevel, 1));
    }
}

// Typed at the console by someone tuning the weapons: the answer belongs there, not only in
// the log.
void reloadWeaponDefsCommand()
{
    std::vector<std::string> problems;
    const bool read = loadWeaponDefinitions(&problems);
    for (const std::string& problem : problems)
        consolePrintWarning(problem);
    consolePrint(read ? std::string("Reloaded weapon definitions from ") + kWeaponDefinitionFile
                      : std::string("Weapon definitions not reloaded: ") + kWeaponDefinitionFile
                            + " could not be read, the weapons keep their values");
    if (Player* player = gameplayPlayer())
        player->inventory.reapplyWeaponDefinitions();
}

void showUpgradesCommand()
{
    if (GameHUD* hud = gameplayHud())
        hud->setUpgradeScreenVisible(true);
}

void hideUpgradesCommand()
{
    if (GameHUD* hud = gameplayHud())
        hud->setUpgradeScreenVisible(false);
}

} // namespace

FireableWeapon* createSlotWeapon(int slot)
{
    switch (slot) {
    case 1: return new GrappleWeapon();
    case 2: return new PistolWeapon();
    case 3: return new PlasmaWeapon();
    case 4: return new ShotgunWeapon();
    case 5: return new ChaingunWeapon();
    case 6: return new GrenadeWeapon();
    case 7: return new RocketWeapon();
    case 8: return new RailgunWeapon();
    case 9: return new LightningWeapon();
    case 10: return new SwarmWeapon();
    default: return nullptr; // the magnetic gun has a table entry but no weapon
    }
}

Inventory::Inventory()
    : activeSlot(2),
      nextNoAmmoSound(0.0f),
      nextQuadFireSound(0.0f),
      pendingSwitchTime(0.0f),
      pendingSlot(-1),
      owner(nullptr)
{
}

Inventory::~Inventory()
{
    for (auto& entry : weapons)
        delete entry.second;
    weapons.clear();
}

void Inventory::registerCommands()
{
    registerCommand("give all weaps and ammo", "giveall", giveAllCommand);
    registerCommand("give named items", "give", giveCommand);
    registerCommand("use a weapon/item", "useitem", useItemCommand);
    registerCommand("upgrade cheat", "upgrade", upgradeCommand);
    registerCommand("reload weapon defs", "reloadweapondefs", reloadWeaponDefsCommand);
    registerCommand("show upgrades screen", "+showupgrades", showUpgradesCommand);
    registerCommand("hide upgrades screen", "-showupgrades", hideUpgradesCommand);
}

void Inventory::init()
{
    registerCommands();
    for (auto& entry : weapons)
        if (entry.second)
            entry.second->resetDelay();
    if (weapons.empty()) {
        for (int slot = kInventoryFirstSlot; slot <= kInventoryLastWeaponSlot; ++slot)
            if (FireableWeapon* weapon = createSlotWeapon(slot))
                weapons[slot] = weapon;
    }

    ammoTypes.clear();
    for (int slot = kInventoryFirstSlot; slot <= kInventoryLastWeaponSlot; ++slot) {
        ammoTypes.push_back(slot - 1);
        ratings[slot] = slot == kInventoryLastWeaponSlot ? 0 : slot;
    }
    owned[1] = 1;
    owned[2] = 1;
    owned[kInventoryLastWeaponSlot] = 1;
    for (int type = 0; type <= kSwarmAmmoType; ++type)
        maxAmmo[type] = kMaxAmmo[type];
    ammo[0] = kUnlimited;
    ammo[1] = kUnlimited;
    ammo[kSwarmAmmoType] = kUnlimited;

    reapplyWeaponDefinitions();
}

FireableWeapon* Inventory::weaponAt(int slot) const
{
    auto found = weapons.find(slot);
    return found == weapons.end() ? nullptr : found->second;
}

bool Inventory::isOwned(int slot) const
{
    auto found = owned.find(slot);
    return found != owned.end() && found->second > 0;
}

bool Inventory::isSelectable(int slot) const
{
    return isOwned(slot) && weaponAt(slot);
}

int Inventory::ammoTypeOf(int slot) const
{
    if (slot < 1 || slot > static_cast<int>(ammoTypes.size()))
        return -1;
    return ammoTypes[slot - 1];
}

void Inventory::playSound(int key) const
{
    if (!owner)
        return;
    if (ISound* sound = gameplaySound())
        sound->playKeyAt(key, owner->renderpos, 0);
}

void Inventory::unfireWeapon(int slot, float now)
{
    if (FireableWeapon* weapon = weaponAt(slot))
        weapon->unfire(now);
}

void Inventory::fire(Body* shooter, const Vector& origin, const Vector& aim, float now, int slot)
{
    if (slot < kInventoryFirstSlot || slot > kInventoryLastSlot || !isOwned(slot))
        return;
    FireableWeapon* weapon = weaponAt(slot);
    if (!weapon)
        return;
    const int type = ammoTypeOf(slot);
    const int count = type < 0 ? 0 : getAmmo(type);

    if (type >= 0 && isLoaded(count)) {
        if (!weapon->fire(shooter, origin, aim, now))
            return;
        if (count != kUnlimited)
            ammo[type] = weapon->ammoAfterShot(count);
        nextNoAmmoSound = now + kSoundRepeatMs;
        GameBody* body = dynamic_cast<GameBody*>(shooter);
        if (body && body->hasquad && nextQuadFireSound < now) {
            playSound(kSoundQuadFire);
            nextQuadFireSound = now + kSoundRepeatMs;
        }
        return;
    }

    // Empty: click, and give way to the best loaded weapon a little later.
    int best = 1;
    for (int s = kInventoryLastSlot; s >= kInventoryFirstSlot; --s) {
        const int t = ammoTypeOf(s);
        if (!isOwned(s) || t < 0 || !isLoaded(getAmmo(t)))
            continue;
        auto rating = ratings.find(s);
        auto bestRating = ratings.find(best);
        const int r = rating == ratings.end() ? 0 : rating->second;
        const int rb = bestRating == ratings.end() ? 0 : bestRating->second;
        if (r > rb)
            best = s;
    }
    pendingSlot = best;
    if (pendingSwitchTime <= 0.0f) {
        pendingSwitchTime = now + kEmptySwitchDelayMs;
        // Run dry, it is let go of at once: a lightning gun hummed on until the switch.
        weapon->unfire(now);
    }
    if (nextNoAmmoSound < now) {
        nextNoAmmoSound = now + kSoundRepeatMs;
        playSound(kSoundNoAmmo);
    }
}

void Inventory::stepTo(int s)
{
    if (GameHUD* hud = gameplayHud())
        hud->showWeaponName(s);
    unfireWeapon(activeSlot, 0.0f);
    if (s != activeSlot) {
        activeSlot = s;
        playSound(kSoundWeaponSwitch);
        pendingSwitchTime = 0.0f;
    }
}

void Inventory::nextWeapon()
{
    int s = activeSlot;
    for (int tries = 0; tries < kInventoryLastSlot; ++tries) {
        // Compared before stepping: a saved slot may be any int.
        s = s >= kInventoryLastSlot || s < kInventoryFirstSlot - 1 ? kInventoryFirstSlot : s + 1;
        if (isSelectable(s)) {
            stepTo(s);
            return;
        }
    }
}

void Inventory::previousWeapon()
{
    int s = activeSlot;
    for (int tries = 0; tries < kInventoryLastSlot; ++tries) {
        s = s <= kInventoryFirstSlot || s > kInventoryLastSlot + 1 ? kInventoryLastSlot : s - 1;
        if (isSelectable(s)) {
            stepTo(s);
            return;
        }
    }
}

void Inventory::selectWeapon(int slot)
{
    GameHUD* hud = gameplayHud();
    if (slot == activeSlot) {
        unfireWeapon(slot, 0.0f);
        if (hud)
            hud->showWeaponName(slot);
        return;
    }
    if (slot < kInventoryFirstSlot || slot > kInventoryLastSlot || !weaponAt(slot))
        return;
    unfireWeapon(activeSlot, 0.0f);
    activeSlot = slot;
    if (hud)
        hud->showWeaponName(slot);
    playSound(kSoundWeaponSwitch);
    pendingSwitchTime = 0.0f;
}

void Inventory::moveTimes(float by)
{
    nextNoAmmoSound += by;
    nextQuadFireSound += by;
    // 0 means no switch is waiting; a waiting one keeps the time it has left.
    if (pendingSwitchTime > 0.0f)
        pendingSwitchTime = std::max(pendingSwitchTime + by, 1.0f);
}

int Inventory::getAmmo(int type) const
{
    auto found = ammo.find(type);
    return found == ammo.end() ? 0 : found->second;
}

bool Inventory::slotLoaded(int slot) const
{
    const int type = ammoTypeOf(slot);
    return type >= 0 && isLoaded(getAmmo(type));
}

void Inventory::addAmmo(int type, int n)
{
    auto maximum = maxAmmo.find(type);
    const int max = maximum == maxAmmo.end() ? 0 : maximum->second;
    if (max < 0)
        return;
    const int count = getAmmo(type);
    // An unlimited count stays unlimited; adding to -1 would make it a small finite one.
    if (count == kUnlimited)
        return;
    // A negative amount (a level's pickup may give one) takes ammunition away, but never
    // below 0: -1 would be unlimited.
    const int sum = std::max(0, saturatingAdd(count, n));
    ammo[type] = std::min(sum, count > max ? kAmmoCap : max);
}

void Inventory::giveWeapon(int slot)
{
    owned[slot] = 1;
}

void Inventory::giveAllWeapons()
{
    for (int slot = kInventoryFirstSlot; slot <= kInventoryLastWeaponSlot; ++slot)
        owned[slot] = 1;
}

void Inventory::maxAllAmmo()
{
    for (int type = 0; type <= kSwarmAmmoType; ++type)
        ammo[type] = isUnlimitedType(type) ? kUnlimited : kAmmoCap;
}

void Inventory::giveAllWithMaxAmmo()
{
    giveAllWeapons();
    for (int type = 0; type <= kSwarmAmmoType; ++type) {
        if (isUnlimitedType(type)) {
            ammo[type] = kUnlimited;
        } else {
            auto maximum = maxAmmo.find(type);
            ammo[type] = maximum == maxAmmo.end() ? 0 : maximum->second;
        }
    }
}

void Inventory::useItem(const std::string& name)
{
    const int slot = getWeaponIdByName(name);
    if (slot == -1)
        return;
    if (isSelectable(slot)) {
        selectWeapon(slot);
    } else if (GameHUD* hud = gameplayHud()) {
        hud->showWeaponName(activeSlot);
    }
}

void Inventory::reapplyWeaponDefinitions()
{
    for (auto& entry : weapons)
        if (entry.second)
            entry.second->applyDefinition();
}

void Inventory::save(TiXmlElement* element)
{
    if (!element)
        return;
    TiXmlElement inventory("inventory");
    setIntAttribute(&inventory, "activeweap", activeSlot);
    setFloatAttribute(&inventory, "nextnoammosound", nextNoAmmoSound);
    setFloatAttribute(&inventory, "nextquadfiresound", nextQuadFireSound);
    setFloatAttribute(&inventory, "nextnoammochange", pendingSwitchTime);
    setIntAttribute(&inventory, "bestweaponrating", pendingSlot);

    TiXmlElement weaponsElement("weapons");
    writeNumberedTable(&weaponsElement, 'w', owned);
    inventory.InsertEndChild(weaponsElement);
    TiXmlElement ammoElement("ammo");
    writeNumberedTable(&ammoElement, 'a', ammo);
    inventory.InsertEndChild(ammoElement);
    // The clock comes back with the save, so must the times the weapons wait for; without them
    // every weapon, the swarm among them, could fire again at once after each load.
    TiXmlElement nextFire("nextfire");
    for (const auto& entry : weapons) {
        if (!entry.second)
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "w%d", entry.first);
        setFloatAttribute(&nextFire, name, entry.second->nextFireTime);
    }
    inventory.InsertEndChild(nextFire);

    element->InsertEndChild(inventory);
}

void Inventory::load(TiXmlElement* element)
{
    if (!element)
        return;
    TiXmlElement* inventory = element->FirstChildElement("inventory");
    if (!inventory)
        return;
    owned.clear();
    ammo.clear();
    activeSlot = getIntAttribute(inventory, "activeweap");
    pendingSlot = getIntAttribute(inventory, "bestweaponrating");
    nextNoAmmoSound = getFloatAttribute(inventory, "nextnoammosound");
    nextQuadFireSound = getFloatAttribute(inventory, "nextquadfiresound");
    pendingSwitchTime = getFloatAttribute(inventory, "nextnoammochange");
    readNumberedTable(inventory->FirstChildElement("weapons"), owned);
    readNumberedTable(inventory->FirstChildElement("ammo"), ammo);
    for (auto& entry : ammo)
        entry.second = boundedAmmoCount(entry.second);
    readNextFireTimes(inventory->FirstChildElement("nextfire"));
    // Saved holding the magnetic gun (or an edited slot): nothing there would ever fire.
    if (!weapons.empty() && !weaponAt(activeSlot)) {
        std::cout << "Inventory: the saved weapon in hand (slot " << activeSlot
                  << ") has no weapon, taking the pistol" << std::endl;
        activeSlot = 2;
    }
}

void Inventory::readNextFireTimes(const TiXmlElement* element)
{
    if (!element)
        return;
    // Read after the rules restored the clock: a weapon never waits longer than its own delay.
    const float now = gameTime();
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
        int slot = 0;
        FireableWeapon* weapon = attributeNumber(attribute->Name(), slot) ? weaponAt(slot) : nullptr;
        if (!weapon)
            continue;
        const double value = std::atof(attribute->Value());
        if (!std::isfinite(value) || value <= 0.0)
            continue;
        weapon->nextFireTime = static_cast<float>(std::min<double>(value, now + std::max(0.0f, weapon->delay)));
    }
}
