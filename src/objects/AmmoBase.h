#pragma once
#include <map>
#include <string>

#include "objects/RespawnableBody.h"

class TouchInfo;

// Gives the player ammunition while it is below its maximum. Every ammunition type name
// makes one; "ammotype" (a weapon name) decides the ammunition, and the type name follows it.
class AmmoBase : public RespawnableBody {
public:
    AmmoBase();
    // Builds a factory prototype of that type name.
    explicit AmmoBase(const std::string& typeName);

    ~AmmoBase() override;
    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // "ammo" and "ammotype".
    void setParams(const std::map<std::string, std::string>& params) override;
    // The display text, from the ammunition id.
    void init() override;

    // Ammunition table id; -1 when "ammotype" names no weapon.
    int ammoid;
    int ammo;
    std::string displaytext;
    // The value of "ammotype".
    std::string weaponname;
};
