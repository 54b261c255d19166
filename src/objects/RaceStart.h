#pragma once
#include <string>

#include "objects/RaceMarker.h"

class TouchInfo;

// The start line of a race: the player crossing it (re)starts the race clock.
class RaceStart : public RaceMarker {
public:
    RaceStart();
    // Only for the factory's prototype.
    explicit RaceStart(const std::string& typeName);
    ~RaceStart() override;

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
};
