#pragma once
#include <string>

#include "objects/Health.h"

class ParticleSystem;

// Heals to the player's full maximum and marks its place with a glowing effect while it
// waits to be taken.
class MegaHealth : public Health {
public:
    MegaHealth();
    // Builds a factory prototype of that type name.
    explicit MegaHealth(const std::string& typeName);

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // Lets the effect die out once the pickup is hidden.
    void think(float dt) override;
    void init() override;
    void respawn() override;
    void announcePickup() override;

    // Not owned: the particle manager owns every system.
    ParticleSystem* effect;

private:
    void startEffect();
    // False once the particle manager has deleted the system.
    bool effectAlive() const;
    int effectSerial = -1;
};
