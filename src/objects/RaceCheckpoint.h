#pragma once
#include <string>

#include "objects/RaceMarker.h"

class TouchInfo;

// A split on the way: the player crossing it during a race hears the time so far. Its picture never changes.
class RaceCheckpoint : public RaceMarker {
public:
    RaceCheckpoint();
    // Only for the factory's prototype.
    explicit RaceCheckpoint(const std::string& typeName);
    ~RaceCheckpoint() override;

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // Disarms like a plain trigger, without the checkers.
    void think(float dt) override;
};
