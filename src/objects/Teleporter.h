#pragma once
#include <map>
#include <string>

#include "core/util/Vector.h"
#include "gameplay/GameBody.h"
#include "objects/TriggerArming.h"

class TouchInfo;

// Moves whatever touches it to the first body of its target list, with effects and sounds at
// both ends. Its targets name the destination; they are never triggered.
class Teleporter : public GameBody {
public:
    Teleporter();
    // Only for the factory's prototype.
    explicit Teleporter(const std::string& typeName);

    // Overrides, in slot order.
    ~Teleporter() override;
    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // GameBody's names, then "changevelocity" and "exitvelocity".
    void setParams(const std::map<std::string, std::string>& params) override;
    // Body kind 5.
    void init() override;

    bool changevelocity;
    Vector exitvelocity;

private:
    // The destination, or null when there is none left in the level.
    Body* destination() const;
};
