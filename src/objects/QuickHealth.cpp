/*
 * Health pickup that starts with an amount of 20, which the level's parameters can replace. A
 * touch is offered to restoreToucher, and only an accepted one is announced.
 */
#include "objects/QuickHealth.h"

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
    if (!restoreToucher(info, Restores::health, amount))
        return;
    // Goes through a virtual method so that a derived kind can change the sound and message; the
    // text spawned next stays the same unless onTouch is overridden too.
    announcePickup();
    spawnPickupText(this, "Quick Health");
}

void QuickHealth::setParams(const std::map<std::string, std::string>& levelParams)
{
    RespawnableBody::setParams(levelParams);
    readAmount(levelParams, amount);
}

void QuickHealth::announcePickup()
{
    announcePickupWith(this, kSoundHealth, "Quick Health");
}
