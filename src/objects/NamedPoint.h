#pragma once
#include <string>

#include "gameplay/GameBody.h"

// An invisible marker that "warpnearest" moves the player to.
class NamedPoint : public GameBody {
public:
    NamedPoint();
    // Only for the factory's prototype.
    explicit NamedPoint(const std::string& typeName);
    ~NamedPoint() override;

    Body* newInstance() const override;

    // Tells the level's author of "targets" given to it: it never fires them.

    void init() override;
};
