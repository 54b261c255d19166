#pragma once
#include <map>
#include <string>

#include "objects/RespawnableBody.h"

// Armour whose amount and respawn delay come from the level.
class QuickArmour : public RespawnableBody {
public:
    QuickArmour();
    // Builds a factory prototype of that type name.
    explicit QuickArmour(const std::string& typeName);

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // "amount".
    void setParams(const std::map<std::string, std::string>& params) override;

    int amount;
};
