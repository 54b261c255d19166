#pragma once
#include <map>
#include <string>

#include "objects/RespawnableBody.h"

// Restores 50 health to a player below the maximum; comes back 20 s after being taken,
// whatever the level asks for.
class Health : public RespawnableBody {
public:
    Health();
    // Builds a factory prototype of that type name.
    explicit Health(const std::string& typeName);

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // "amount".
    void setParams(const std::map<std::string, std::string>& params) override;
    // Fixes amount, delay and outline after the level parameters.
    void postInit() override;

    // Sound and HUD message of the kind.
    virtual void announcePickup();

    int amount;
};
