#include "objects/Armour.h"

#include "core/util/StringUtil.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"

namespace {
const int kArmourBodyKind = 3;
const int kSoundArmour = 16;
const int kFixedAmount = 50;
const float kFixedRespawnDelay = 20000.0f;
} // namespace

Armour::Armour() : amount(0)
{
    type = "armour";
    bodyKind = kArmourBodyKind;
    respawndelay = 5000.0f;
    outlined = false;
}

Armour::Armour(const std::string& typeName) : Armour()
{
    type = typeName;
}

Body* Armour::newInstance() const
{
    return new Armour();
}

void Armour::onTouch(TouchInfo* info)
{
    Player* player = touchingPlayer(info);
    if (!player || !visible || !(player->armour < player->properties.maxArmour))
        return;
    RespawnableBody::onTouch(info);
    player->giveArmour(amount);
    playPickupSound(this, kSoundArmour);
    if (GameHUD* hud = gameplayHud())
        hud->showMessage("Armour");
    spawnPickupText(this, "Armour");
}

void Armour::setParams(const std::map<std::string, std::string>& levelParams)
{
    RespawnableBody::setParams(levelParams);
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "amount") == 0)
            amount = parseLeadingInt(entry.second);
    }
}

void Armour::postInit()
{
    RespawnableBody::postInit();
    // The standard pickup is the same in every level.
    amount = kFixedAmount;
    respawndelay = kFixedRespawnDelay;
    outlined = false;
}
