#pragma once
#include <map>
#include <string>

#include "core/util/Vector.h"
#include "gameplay/GameBody.h"

class TouchInfo;

// Launches whatever touches it: sets the toucher's velocity to `speed` (or adds it, when
// `additive`) on every contact, with a sound. Marks its place with the "jumppad" effect.
class JumpPad : public GameBody {
public:
    JumpPad();
    // Only for the factory's prototype.
    explicit JumpPad(const std::string& typeName);

    // Overrides, in slot order.
    ~JumpPad() override;
    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // GameBody's names, then "speed" and "additive".
    void setParams(const std::map<std::string, std::string>& params) override;
    // The place effect and body kind 5.
    void init() override;

    Vector speed;
    bool additive;
};

// The body kind of jump pads, level exits and teleporters.
constexpr int kLauncherBodyKind = 5;

// What both pads do to a toucher: the velocity written directly (no impulse, no mass, no speed
// clamp), then sound 28 at the pad.
void launchToucher(Body* pad, TouchInfo* info, const Vector& speed, bool additive);
// Reads "speed" or "additive" into the fields; false for any other name.
bool readLaunchParam(const std::string& name, const std::string& value, Vector& speed, bool& additive);
