/*
 * Pays its amount to the player who touches it, then hands the touch to RespawnableBody with
 * respawning turned off. Being solid to everything but the player, it can be pushed around until
 * it is collected.
 */
#include "objects/CashPickup.h"

#include "gameplay/Player.h"

namespace {
const int kPlayerBodyKind = 1;
} // namespace

CashPickup::CashPickup() : amount(0)
{
    type = "cashpickup";
    respawndelay = 5000.0f;
    respawning = false;
    thinks = true;
    textured = true;
    setTexture("data/images/cash.png");
    bHasGlow = true;
    glowSteps = 2;
}

CashPickup::CashPickup(const std::string& typeName) : CashPickup()
{
    type = typeName;
}

Body* CashPickup::newInstance() const
{
    return new CashPickup();
}

void CashPickup::onTouch(TouchInfo* info)
{
    Player* player = touchingPlayer(info);
    if (!player || !visible)
        return;
    // Collected cash stays where it is and stops blocking anything.
    mass = 0.0f;
    // The inverse is stored separately from mass, so both are cleared together.
    invMass = 0.0f;
    solid = false;
    player->addCash(amount);
    spawnPickupText(this, "Cash");
    RespawnableBody::onTouch(info);
}

void CashPickup::setParams(const std::map<std::string, std::string>& levelParams)
{
    RespawnableBody::setParams(levelParams);
    readAmount(levelParams, amount);
}

// A null body counts as something to collide with.
bool CashPickup::canCollideWith(Body* other)
{
    // The player walks through cash; everything else pushes it about.
    return !other || other->bodyKind != kPlayerBodyKind;
}
