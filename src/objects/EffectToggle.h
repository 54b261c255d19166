#pragma once
#include <map>
#include <string>

class TiXmlElement;

// The switch shared by pain volumes and particle-system bodies (not the trigger family's
// arming): a trigger flips `on` and further triggers are ignored until, "reverttimer" ms
// later, it flips back; with no revert time the first trigger is for good. Times are game
// times in milliseconds.
class EffectToggle {
public:
    // "on" and "reverttimer" (names without case); other names are left alone.
    void readToggleParams(const std::map<std::string, std::string>& params);
    // Flips `on` unless a toggle is in force; true when it flipped.
    bool toggle();
    // Flips back once the revert time has passed; true when it flipped.
    bool revertIfDue();
    // "on", "wastriggered" and "reverttime"; missing ones read false and 0.
    void readToggleState(const TiXmlElement* custom);
    void writeToggleState(TiXmlElement* custom) const;

    bool on = false;
    // How long a toggle lasts; 0 or less: for good.
    float reverttimer = 0.0f;
    // Game time at which the toggle reverts.
    float reverttime = 0.0f;
    // A toggle is in force; triggers are ignored.
    bool wastriggered = false;
};
