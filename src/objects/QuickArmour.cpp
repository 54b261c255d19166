#include "objects/QuickArmour.h"

#include "core/util/StringUtil.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"

namespace {
const int kArmourBodyKind = 3;
const int kSoundArmour = 16;
} // namespace

QuickArmour::QuickArmour() : amount(0)
{
    type = "quickarmour";
    bodyKind = kArmourBodyKind;
    respawndelay = 5000.0f;
    outlined = false;
}

QuickArmour::QuickArmour(const std::string& typeName) : QuickArmour()
{
    type = typeName;
}

Body* QuickArmour::newInstance() const
{
    return new QuickArmour();
}

void QuickArmour::onTouch(TouchInfo* info)
{
    Player* player = touchingPlayer(info);
    if (!player || !visible || !(player->armour < player->properties.maxArmour))
        return;
    RespawnableBody::onTouch(info);
    player->giveArmour(amount);
    playPickupSound(this, kSoundArmour);
    if (GameHUD* hud = gameplayHud())
        hud->showMessage("Quick Armour");
    spawnPickupText(this, "Quick Armour");
}

void QuickArmour::setParams(const std::map<std::string, std::string>& levelParams)
{
    RespawnableBody::setParams(levelParams);
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "amount") == 0)
            amount = parseLeadingInt(entry.second);
    }
}
