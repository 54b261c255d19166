#include "objects/QuickHealth.h"

#include "core/util/StringUtil.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"

namespace {
const int kHealthBodyKind = 2;
const int kSoundHealth = 18;
} // namespace

QuickHealth::QuickHealth() : amount(20)
{
    type = "quickhealth";
    bodyKind = kHealthBodyKind;
    respawndelay = 10000.0f;
    textured = true;
    outlined = false;
}

QuickHealth::QuickHealth(const std::string& typeName) : QuickHealth()
{
    type = typeName;
}

Body* QuickHealth::newInstance() const
{
    return new QuickHealth();
}

void QuickHealth::onTouch(TouchInfo* info)
{
    Player* player = touchingPlayer(info);
    if (!player || !visible || !(player->health < player->properties.maxHealth))
        return;
    RespawnableBody::onTouch(info);
    player->giveHealth(amount);
    announcePickup();
    spawnPickupText(this, "Quick Health");
}

void QuickHealth::setParams(const std::map<std::string, std::string>& levelParams)
{
    RespawnableBody::setParams(levelParams);
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "amount") == 0)
            amount = parseLeadingInt(entry.second);
    }
}

void QuickHealth::announcePickup()
{
    playPickupSound(this, kSoundHealth);
    if (GameHUD* hud = gameplayHud())
        hud->showMessage("Quick Health");
}
