/*
 * A pickup that multiplies the touching player's damage, together with the burst helper that marks
 * where a pickup was taken. A touch is refused while the pickup is not visible, so a hidden one
 * gives nothing until it is shown again.
 */
#include "objects/QuadDamage.h"

#include "core/world/TouchInfo.h"
#include "gameplay/Player.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"

void burstAtPickup(Body* pickup, const std::string& definition)
{
    if (!pickup)
        return;
    if (ParticleSystem* effect = particleManager.createSystem(definition)) {
        const Vector at(pickup->pos.x, pickup->pos.y, pickup->pos.z + 0.2f);
        effect->setEndpoints(at, at);
        effect->emitInitialBurst();
    }
}

QuadDamage::QuadDamage()
{
    type = "quad";
    respawndelay = 30000.0f;
    bHasGlow = true;
    outlined = false;
}

QuadDamage::QuadDamage(const std::string& typeName) : QuadDamage()
{
    type = typeName;
}

QuadDamage::~QuadDamage() = default;

Body* QuadDamage::newInstance() const
{
    return new QuadDamage();
}

void QuadDamage::onTouch(TouchInfo* info)
{
    if (!info || !info->other || info->other->bodyKind != 1 || !visible)
        return;
    // The body kind tested above does not prove that the object is a Player, so the result of the
    // cast is checked as well.
    Player* player = dynamic_cast<Player*>(info->other);
    if (!player)
        return;
    RespawnableBody::onTouch(info);
    player->giveQuadDamage(4.0f);
    burstAtPickup(this, "quadpickup");
}
