#pragma once
#include <map>
#include <string>

#include "objects/RespawnableBody.h"

// Health whose amount and respawn delay come from the level.
class QuickHealth : public RespawnableBody {
public:
    QuickHealth();
    // Builds a factory prototype of that type name.
    explicit QuickHealth(const std::string& typeName);

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // "amount".
    void setParams(const std::map<std::string, std::string>& params) override;

    // Sound and HUD message of the kind.
    virtual void announcePickup();

    int amount;
};
