/*
 * Restores armour on touch, leaving it to restoreToucher to decide whether the touch counts.
 */
#include "objects/Armour.h"

namespace {
const int kArmourBodyKind = 3;
const int kSoundArmour = 16;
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
    // A refused touch ends here, before any sound or text announces a pickup.
    if (!restoreToucher(info, Restores::armour, amount))
        return;
    announcePickupWith(this, kSoundArmour, "Armour");
    spawnPickupText(this, "Armour");
}

void Armour::setParams(const std::map<std::string, std::string>& levelParams)
{
    RespawnableBody::setParams(levelParams);
    readAmount(levelParams, amount);
}

void Armour::postInit()
{
    RespawnableBody::postInit();
    // Comes after setParams has read the level's amount, so the standard value wins.
    makeStandard(amount);
}
