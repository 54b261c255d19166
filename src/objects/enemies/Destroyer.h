#pragma once
#include <string>

#include "gameplay/weapons/GrenadeWeapon.h"
#include "gameplay/weapons/RocketWeapon.h"
#include "gameplay/weapons/ShotgunWeapon.h"
#include "objects/enemies/PatrollingEnemy.h"

class TiXmlElement;

// A heavy enemy with three guns used in turn: it chases a player in sight within 250 units
// and fires three-second bursts of rockets, then grenades, then shotgun blasts, a second
// apart. Otherwise it patrols at double speed.
class Destroyer : public PatrollingEnemy {
public:
    Destroyer();
    // Builds a factory prototype of that type name.
    explicit Destroyer(const std::string& typeName);

    ~Destroyer() override;
    Body* newInstance() const override;
    // Always 32 by 32, whatever it is asked for.
    void makeRectangleWhite(float w, float h) override;
    void think(float dt) override;
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    // Sets off to the right at patrol speed; one restored from a save keeps its saved heading.
    void postInit() override;
    void setLevel(int newLevel) override;
    void setLevelStats(int newLevel) override;
    int highestLevel() const override { return 1; }
    FireableWeapon* weaponAt(int i) override
    {
        FireableWeapon* guns[] = {&rocketLauncher, &grenadeLauncher, &shotgun};
        return i >= 0 && i < 3 ? guns[i] : nullptr;
    }

    // The weapon of the weapon state.
    FireableWeapon& currentWeapon();

    float nextFire;
    float nextFireEnd;
    float fireDuration;
    float fireDelay;
    // 0 rockets, 1 grenades, 2 shotgun.
    int weaponState;
    bool firing;
    ShotgunWeapon shotgun;
    RocketWeapon rocketLauncher;
    GrenadeWeapon grenadeLauncher;
    // Set by readState, so postInit leaves the saved velocity alone.
    bool restored = false;

    static constexpr float kReach = 250.0f;
    static constexpr float kSpeed = 128.0f;
    static constexpr float kBurstMs = 3000.0f;
    static constexpr float kPauseMs = 1000.0f;
};
