#pragma once
#include <map>
#include <string>

#include "objects/RespawnableBody.h"

// Gives 50 armour to a player below the maximum; comes back 20 s after being taken,
// whatever the level asks for.
class Armour : public RespawnableBody {
public:
    Armour();
    // Builds a factory prototype of that type name.
    explicit Armour(const std::string& typeName);

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // "amount".
    void setParams(const std::map<std::string, std::string>& params) override;
    // Fixes amount, delay and outline after the level parameters.
    void postInit() override;

    int amount;
};
