/*
 * Sets up a glowing body whose type name is what BatterySlot::onTouch looks for.
 */
#include "objects/Battery.h"

Battery::Battery()
{
    type = "battery";
    thinks = true;
    bHasGlow = true;
    glowSteps = 2;
}

Battery::Battery(const std::string& typeName) : Battery()
{
    type = typeName;
}

Battery::~Battery() = default;

Body* Battery::newInstance() const
{
    return new Battery();
}
