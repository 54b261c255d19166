#pragma once
#include <string>

#include "objects/RespawnableBody.h"

class TouchInfo;

// 500 damage to every damageable enemy-side body within 350 units of the pickup; the player
// and its allies are never hurt. Back 5 s after it was taken.
class ScreenWiper : public RespawnableBody {
public:
    ScreenWiper();
    // Builds a factory prototype of that type name.
    explicit ScreenWiper(const std::string& typeName);

    ~ScreenWiper() override;
    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;

    // Sound 25 and "SCREENWIPE" on the HUD.
    virtual void announcePickup();
};

constexpr float kScreenWiperRadius = 350.0f;
constexpr int kScreenWiperDamage = 500;
