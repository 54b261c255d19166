#pragma once
#include <map>
#include <string>

#include "objects/RespawnableBody.h"

// Money: the player passes through it and collects it; everything else collides with it.
// Never comes back once collected.
class CashPickup : public RespawnableBody {
public:
    CashPickup();
    // Builds a factory prototype of that type name.
    explicit CashPickup(const std::string& typeName);

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // "amount".
    void setParams(const std::map<std::string, std::string>& params) override;
    // Refuses the player only.
    bool canCollideWith(Body* other) override;

    int amount;
};
