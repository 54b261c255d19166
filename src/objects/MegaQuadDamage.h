#pragma once
#include <string>

#include "objects/RespawnableBody.h"

class TouchInfo;

// Eight times the player's outgoing damage for 30 s; back 30 s after it was taken.
class MegaQuadDamage : public RespawnableBody {
public:
    MegaQuadDamage();
    // Builds a factory prototype of that type name.
    explicit MegaQuadDamage(const std::string& typeName);

    ~MegaQuadDamage() override;
    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
};
