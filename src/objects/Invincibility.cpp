/*
 * A pickup that makes the player who touches it invincible, then shows a burst.
 */
#include "objects/Invincibility.h"

#include "core/world/TouchInfo.h"
#include "gameplay/Player.h"
#include "objects/QuadDamage.h"

Invincibility::Invincibility()
{
    type = "invincibility";
    respawndelay = 60000.0f;
    bHasGlow = true;
    outlined = false;
}

Invincibility::Invincibility(const std::string& typeName) : Invincibility()
{
    type = typeName;
}

Invincibility::~Invincibility() = default;

Body* Invincibility::newInstance() const
{
    return new Invincibility();
}

void Invincibility::onTouch(TouchInfo* info)
{
    // An invisible pickup gives nothing, so this must be tested before the base class handles the
    // touch.
    if (!info || !info->other || info->other->bodyKind != 1 || !visible)
        return;
    Player* player = dynamic_cast<Player*>(info->other);
    // The body kind alone does not prove the class, and giveInvincibility() needs a real Player.
    if (!player)
        return;
    RespawnableBody::onTouch(info);
    // Damage taken is multiplied by 0 while it lasts.
    player->giveInvincibility(0.0f);
    burstAtPickup(this, "invinciblepickup");
}
