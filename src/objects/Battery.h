#pragma once
#include <string>

#include "gameplay/GameBody.h"

// A plain, glowing body that the player pushes into a battery slot.
class Battery : public GameBody {
public:
    Battery();
    // Only for the factory's prototype.
    explicit Battery(const std::string& typeName);
    ~Battery() override;

    Body* newInstance() const override;
};
