#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/util/Vector.h"

class Body;
class FireableWeapon;
class TiXmlElement;

// Weapon slots run 1..10 with a weapon object; slot 11 (the magnetic gun of the weapon table)
// has none: it may be marked owned by a pickup or an old save, but is never taken in hand.
constexpr int kInventoryFirstSlot = 1;
constexpr int kInventoryLastWeaponSlot = 10;
constexpr int kInventoryLastSlot = 11;

// Sound keys of the inventory.
constexpr int kSoundWeaponSwitch = 9;
constexpr int kSoundNoAmmo = 10;
constexpr int kSoundQuadFire = 26;

// Makes the weapon of a slot of the slot table (1..10); null while that weapon kind does
// not exist. The inventory owns what it returns.
FireableWeapon* createSlotWeapon(int slot);

// The player's weapons and ammunition. Ammunition counts of -1 are unlimited; a type with no
// entry counts as 0. Times are game times in milliseconds.
class Inventory {
public:
    Inventory();
    // Deletes the weapons.
    virtual ~Inventory();
    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;

    // At every level start: commands, weapons made once, base weapons, ratings and maxima.
    void init();
    // Fires the weapon of a slot when it is owned and loaded; an empty weapon clicks and
    // schedules a switch to the best loaded one.
    void fire(Body* owner, const Vector& origin, const Vector& aim, float now, int slot);
    void nextWeapon();
    void previousWeapon();
    // Does not check ownership; callers do. A slot without a weapon is never selected.
    void selectWeapon(int slot);
    int getAmmo(int type) const;
    // True when the slot has ammunition of its type (unlimited counts).
    bool slotLoaded(int slot) const;
    void addAmmo(int type, int n);
    void giveWeapon(int slot);
    void giveAllWeapons();
    void maxAllAmmo();
    void giveAllWithMaxAmmo();
    // Selects the named weapon when owned; otherwise shows the active weapon's name.
    void useItem(const std::string& name);
    void reapplyWeaponDefinitions();
    // The "inventory" child of a player's state element.
    // The click, quad-sound and switch times follow a clock that is moved by `by` ms.
    void moveTimes(float by);
    virtual void load(TiXmlElement* element);
    virtual void save(TiXmlElement* element);

    // The weapon of a slot, or null when the slot has none.
    FireableWeapon* weaponAt(int slot) const;
    // Registers the seven inventory commands; repeating it keeps the first registration.
    static void registerCommands();

    std::map<int, int> ammo;
    std::map<int, int> maxAmmo;
    std::map<int, int> owned;
    std::map<int, int> ratings;
    // Entry s - 1: the ammunition type of slot s.
    std::vector<int> ammoTypes;
    int activeSlot;
    float nextNoAmmoSound;
    float nextQuadFireSound;
    // 0 when no switch is scheduled.
    float pendingSwitchTime;
    int pendingSlot;
    // Owned.
    std::map<int, FireableWeapon*> weapons;
    // Not owned: the player, set by its think. Sounds play only with an owner.
    Body* owner;

private:
    bool isOwned(int slot) const;
    // Owned, with a weapon to hold.
    bool isSelectable(int slot) const;
    // The ammunition type of a slot, -1 when it has none.
    int ammoTypeOf(int slot) const;
    void playSound(int key) const;
    void unfireWeapon(int slot, float now);
    // Activates s after next or previous found it.
    void stepTo(int s);
    // The saved times before which each weapon does not fire again.
    void readNextFireTimes(const TiXmlElement* element);
};
