/*
 * Armour pickup whose touch goes to restoreToucher first; the sound, the message and the pickup
 * text follow only when that accepts it. The amount starts at 0 and is read from the level's
 * parameters after the base class has taken its own.
 */
#include "objects/QuickArmour.h"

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
    if (!restoreToucher(info, Restores::armour, amount))
        return;
    announcePickupWith(this, kSoundArmour, "Quick Armour");
    spawnPickupText(this, "Quick Armour");
}

void QuickArmour::setParams(const std::map<std::string, std::string>& levelParams)
{
    RespawnableBody::setParams(levelParams);
    readAmount(levelParams, amount);
}
