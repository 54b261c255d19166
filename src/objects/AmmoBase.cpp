#include "objects/AmmoBase.h"

#include "core/util/StringUtil.h"
#include "core/world/TouchInfo.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/WeaponMappings.h"
#include "objects/LevelObjectValues.h"

namespace {

const int kSoundAmmoPickup = 14;

int maximumOf(const Inventory& inventory, int type)
{
    const auto found = inventory.maxAmmo.find(type);
    return found == inventory.maxAmmo.end() ? 0 : found->second;
}

} // namespace

AmmoBase::AmmoBase() : ammoid(0), ammo(10)
{
    type = "ammobase";
    respawndelay = 5000.0f;
}

AmmoBase::AmmoBase(const std::string& typeName) : AmmoBase()
{
    type = typeName;
}

AmmoBase::~AmmoBase() = default;

Body* AmmoBase::newInstance() const
{
    return new AmmoBase();
}

void AmmoBase::setParams(const std::map<std::string, std::string>& levelParams)
{
    RespawnableBody::setParams(levelParams);
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "ammo") == 0) {
            ammo = parseLeadingInt(entry.second);
        } else if (compareNoCase(entry.first, "ammotype") == 0) {
            weaponname = entry.second;
            const int weapon = getWeaponIdByName(entry.second);
            ammoid = weapon == -1 ? -1 : getWeaponAmmoType(weapon);
            // The type name follows the ammunition, so a save game makes this pickup again.
            type = getAmmoName(ammoid);
        }
    }
}

void AmmoBase::init()
{
    RespawnableBody::init();
    displaytext = getAmmoDisplayName(ammoid);
    // As for the weapon pickup: a slip of the author's is told, not left as a pickup that is
    // never taken.
    if (!idname.empty() && (weaponname.empty() || ammoid == -1))
        reportLevelObjectProblem(this, weaponname.empty() ? "has no \"ammotype\"; it is never taken"
                                                          : "has \"ammotype\" \"" + weaponname +
                                                                "\", which names no weapon (the names are lower case); it is never taken");
}

void AmmoBase::onTouch(TouchInfo* info)
{
    if (!info || !info->other || info->other->bodyKind != 1 || !visible)
        return;
    Player* player = dynamic_cast<Player*>(info->other);
    if (!player)
        return;
    // At the maximum (or for ammunition the inventory does not know) the pickup stays.
    if (!(player->inventory.getAmmo(ammoid) < maximumOf(player->inventory, ammoid)))
        return;
    RespawnableBody::onTouch(info);
    player->inventory.addAmmo(ammoid, ammo);
    playPickupSound(this, kSoundAmmoPickup);
    if (GameHUD* hud = gameplayHud())
        hud->showMessage(displaytext);
    spawnPickupText(this, displaytext);
}
