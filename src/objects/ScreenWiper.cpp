#include "objects/ScreenWiper.h"

#include <vector>

#include "core/app/Game.h"
#include "core/world/TouchInfo.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"

namespace {

const int kSoundPowerUp = 25;
const char* const kWipeText = "SCREENWIPE";

} // namespace

ScreenWiper::ScreenWiper()
{
    type = "screenwiper";
    respawndelay = 5000.0f;
    bHasGlow = false;
    outlined = false;
}

ScreenWiper::ScreenWiper(const std::string& typeName) : ScreenWiper()
{
    type = typeName;
}

ScreenWiper::~ScreenWiper() = default;

Body* ScreenWiper::newInstance() const
{
    return new ScreenWiper();
}

void ScreenWiper::onTouch(TouchInfo* info)
{
    // Any body of the player's kind sets it off, not only a Player object.
    if (!info || !info->other || info->other->bodyKind != 1 || !visible)
        return;
    visible = false;
    nextrespawn = gameTime() + respawndelay;

    std::vector<Body*> near;
    if (Game* game = gameplayGame())
        game->quadTree.queryRadius(pos, kScreenWiperRadius, near);
    // A fresh list: deaths during the loop only mark bodies for removal, and what they
    // spawn is not in it.
    for (Body* body : near) {
        GameBody* target = dynamic_cast<GameBody*>(body);
        if (!target || !target->takedamage || !target->sideFlags.has(kSideEnemy))
            continue;
        target->takeDamage(kScreenWiperDamage, DamageType::hazard);
    }
    announcePickup();
    spawnPickupText(this, kWipeText);
}

void ScreenWiper::announcePickup()
{
    playPickupSound(this, kSoundPowerUp);
    if (GameHUD* hud = gameplayHud())
        hud->showMessage(kWipeText);
}
