#pragma once
#include <string>

#include "objects/RespawnableBody.h"

class TouchInfo;

// Four times the player's outgoing damage for 30 s; back 30 s after it was taken.
class QuadDamage : public RespawnableBody {
public:
    QuadDamage();
    // Builds a factory prototype of that type name.
    explicit QuadDamage(const std::string& typeName);

    ~QuadDamage() override;
    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
};

// The power-up pickups' mark of being taken: a burst of that particle definition at the
// pickup, raised 0.2 in z, not attached to it.
void burstAtPickup(Body* pickup, const std::string& definition);
