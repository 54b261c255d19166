/*
 * Gives a touching player eightfold damage, after the base class has handled the touch, and ends
 * with a pickup burst.
 */
#include "objects/MegaQuadDamage.h"

#include "core/world/TouchInfo.h"
#include "gameplay/Player.h"
#include "objects/QuadDamage.h"

MegaQuadDamage::MegaQuadDamage()
{
    type = "megaquad";
    respawndelay = 30000.0f;
    bHasGlow = true;
    outlined = false;
}

MegaQuadDamage::MegaQuadDamage(const std::string& typeName) : MegaQuadDamage()
{
    type = typeName;
}

MegaQuadDamage::~MegaQuadDamage() = default;

Body* MegaQuadDamage::newInstance() const
{
    return new MegaQuadDamage();
}

void MegaQuadDamage::onTouch(TouchInfo* info)
{
    // While hidden the pickup ignores touches, so it cannot be taken again before it is back.
    if (!info || !info->other || info->other->bodyKind != 1 || !visible)
        return;
    Player* player = dynamic_cast<Player*>(info->other);
    // Leaving here, before the base class sees the touch, keeps the pickup unused.
    if (!player)
        return;
    RespawnableBody::onTouch(info);
    player->giveQuadDamage(8.0f);
    burstAtPickup(this, "megaquadpickup");
}
