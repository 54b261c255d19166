#pragma once
#include <string>

#include "gameplay/GameBody.h"

// A plain movable body for trying things out in a level.
class DebugMoveable : public GameBody {
public:
    DebugMoveable();
    // Only for the factory's prototype.
    explicit DebugMoveable(const std::string& typeName);
    ~DebugMoveable() override;

    Body* newInstance() const override;
};
