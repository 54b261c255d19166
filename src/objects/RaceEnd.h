#pragma once
#include <string>

#include "objects/RaceMarker.h"

class TouchInfo;

// The finish line: the player crossing it during a race finishes the race; outside a race it only stops the race clock.
class RaceEnd : public RaceMarker {
public:
    RaceEnd();
    // Only for the factory's prototype.
    explicit RaceEnd(const std::string& typeName);
    ~RaceEnd() override;

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
};
