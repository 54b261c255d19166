#pragma once
#include <map>
#include <string>

#include "objects/RespawnableBody.h"

class TouchInfo;

// Gives the player a weapon and some of its ammunition. Every weapon type name makes one;
// "weapontype" decides the weapon, and the type name follows it so a save game makes the
// same pickup again.
class WeaponBase : public RespawnableBody {
public:
    WeaponBase();
    // Builds a factory prototype of that type name.
    explicit WeaponBase(const std::string& typeName);

    ~WeaponBase() override;
    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // "ammo" and "weapontype".
    void setParams(const std::map<std::string, std::string>& params) override;
    // The display text, from the weapon id.
    void init() override;

    // Weapon table id, also the inventory slot; -1 when "weapontype" names no weapon.
    int weaponid;
    int ammo;
    std::string displaytext;
};
