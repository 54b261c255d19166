#pragma once
#include <string>

#include "objects/RaceMarker.h"

class TouchInfo;

// Calls the race off: the clock stops and every race block goes back to its start.
class RaceReset : public RaceMarker {
public:
    RaceReset();
    // Only for the factory's prototype.
    explicit RaceReset(const std::string& typeName);
    ~RaceReset() override;

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
};
