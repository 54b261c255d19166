#pragma once
#include <string>

#include "objects/Trigger.h"

// A textured socket that fires its targets when a battery is pushed into it; the player's
// own touch does nothing.
class BatterySlot : public Trigger {
public:
    BatterySlot();
    // Only for the factory's prototype.
    explicit BatterySlot(const std::string& typeName);
    ~BatterySlot() override;

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
};
