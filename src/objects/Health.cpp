/*
 * A health pickup that announces itself only if restoreToucher() reports success. Level parameters
 * come first and postInit() applies the standard values afterwards; in the reverse order the level
 * would have the last word.
 */
#include "objects/Health.h"

namespace {
const int kHealthBodyKind = 2;
const int kSoundHealth = 18;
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
    if (!restoreToucher(info, Restores::health, amount))
        return;
    announcePickup();
    spawnPickupText(this, "Health");
}

void Health::setParams(const std::map<std::string, std::string>& levelParams)
{
    RespawnableBody::setParams(levelParams);
    readAmount(levelParams, amount);
}

void Health::postInit()
{
    RespawnableBody::postInit();
    makeStandard(amount);
}

// Virtual, so a derived kind can reuse onTouch() with its own announcement.
void Health::announcePickup()
{
    announcePickupWith(this, kSoundHealth, "Health");
}
