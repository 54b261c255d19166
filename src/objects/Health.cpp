#include "objects/Health.h"

#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "core/util/StringUtil.h"

namespace {
const int kHealthBodyKind = 2;
const int kSoundHealth = 18;
const int kFixedAmount = 50;
const float kFixedRespawnDelay = 20000.0f;
} // namespace

Health::Health() : amount(50)
{
    type = "health";
    bodyKind = kHealthBodyKind;
    respawndelay = 5000.0f;
    textured = true;
    outlined = false;
}

Health::Health(const std::string& typeName) : Health()
{
    type = typeName;
}

Body* Health::newInstance() const
{
    return new Health();
}

void Health::onTouch(TouchInfo* info)
{
    Player* player = touchingPlayer(info);
    if (!player || !visible || !(player->health < player->properties.maxHealth))
        return;
    RespawnableBody::onTouch(info);
    player->giveHealth(amount);
    announcePickup();
    spawnPickupText(this, "Health");
}

void Health::setParams(const std::map<std::string, std::string>& levelParams)
{
    RespawnableBody::setParams(levelParams);
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "amount") == 0)
            amount = parseLeadingInt(entry.second);
    }
}

void Health::postInit()
{
    RespawnableBody::postInit();
    // The standard pickup is the same in every level.
    amount = kFixedAmount;
    respawndelay = kFixedRespawnDelay;
    outlined = false;
}

void Health::announcePickup()
{
    playPickupSound(this, kSoundHealth);
    if (GameHUD* hud = gameplayHud())
        hud->showMessage("Health");
}
