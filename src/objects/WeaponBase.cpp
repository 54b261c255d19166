#include "objects/WeaponBase.h"

#include "core/util/StringUtil.h"
#include "core/world/TouchInfo.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/WeaponMappings.h"
#include "objects/LevelObjectValues.h"

namespace {

const int kSoundWeaponPickup = 17;

} // namespace

WeaponBase::WeaponBase() : weaponid(0), ammo(1)
{
    type = "weaponsbase";
    respawndelay = 5000.0f;
}

WeaponBase::WeaponBase(const std::string& typeName) : WeaponBase()
{
    type = typeName;
}

WeaponBase::~WeaponBase() = default;

Body* WeaponBase::newInstance() const
{
    return new WeaponBase();
}

void WeaponBase::setParams(const std::map<std::string, std::string>& levelParams)
{
    RespawnableBody::setParams(levelParams);
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "ammo") == 0) {
            ammo = parseLeadingInt(entry.second);
        } else if (compareNoCase(entry.first, "weapontype") == 0) {
            // The type name follows the weapon, so a save game makes this pickup again.
            type = entry.second;
            weaponid = getWeaponIdByName(entry.second);
        }
    }
}

void WeaponBase::init()
{
    RespawnableBody::init();
    displaytext = getWeaponDisplayName(weaponid);
    // One the level placed (spawned copies have no id name) is told to its author instead of
    // waiting silently as an "invalid" pickup that gives nothing.
    if (weaponid <= 0 && !idname.empty())
        reportLevelObjectProblem(this, weaponid == 0 ? "has no \"weapontype\"; it gives no weapon"
                                                     : "has \"weapontype\" \"" + type +
                                                           "\", which names no weapon (the names are lower case); it gives none");
}

void WeaponBase::onTouch(TouchInfo* info)
{
    if (!info || !info->other || info->other->bodyKind != 1 || !visible)
        return;
    Player* player = dynamic_cast<Player*>(info->other);
    if (!player)
        return;
    RespawnableBody::onTouch(info);
    // No limit: taken even when the weapon is owned and its ammunition full.
    player->inventory.giveWeapon(weaponid);
    // No ammunition type (an unknown weapon): nothing to add, and no stray inventory entry
    // that a save game would carry.
    const int ammoType = getWeaponAmmoType(weaponid);
    if (ammoType != -1)
        player->inventory.addAmmo(ammoType, ammo);
    playPickupSound(this, kSoundWeaponPickup);
    if (GameHUD* hud = gameplayHud())
        hud->showMessage(displaytext);
    spawnPickupText(this, displaytext);
}
