/*
 * Reuses Trigger's arming and target firing, but lets only a battery set them off.
 */
#include "objects/BatterySlot.h"

#include "core/world/TouchInfo.h"

BatterySlot::BatterySlot()
{
    type = "batteryslot";
    textured = true;
    // The socket's picture repeats over a slot of any size.
    clampTexture = false;
}

BatterySlot::BatterySlot(const std::string& typeName) : BatterySlot()
{
    type = typeName;
}

BatterySlot::~BatterySlot() = default;

Body* BatterySlot::newInstance() const
{
    return new BatterySlot();
}

void BatterySlot::onTouch(TouchInfo* info)
{
    // While triggered is set, further battery touches fire nothing. The type name must match
    // exactly, case included.
    if (triggered || !info || !info->other || info->other->type != "battery")
        return;
    arm();
    triggerTargets();
}
