#pragma once
#include <string>

// One step of the cash upgrade table: the levels the player has after reaching it.
class UpgradeInfo {
public:
    UpgradeInfo();
    UpgradeInfo(int level, int swarmLevel, int armourLevel, int healthLevel, const std::string& message,
                const std::string& caption);
    virtual ~UpgradeInfo();

    // 1..12
    int level;
    int swarmLevel;
    int armourLevel;
    int healthLevel;
    // Announced when the step is reached.
    std::string message;
    // The step's line on the upgrade screen.
    std::string caption;
};
