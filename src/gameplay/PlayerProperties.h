#pragma once
#include <map>
#include <string>

#include "gameplay/UpgradeInfo.h"

class TiXmlElement;

// The player's cash and the levels it has bought. Cash is never spent: its running total
// unlocks the steps of `upgrades`, keyed by the total that reaches them (50..400).
class PlayerProperties {
public:
    PlayerProperties();
    virtual ~PlayerProperties();

    // Applies the highest step the cash has reached unless it is the current one; then sets
    // upgradePending and upgradeMessage for the Player to announce.
    void checkUpgrade();
    // 0 when no step is left.
    int getCashToNextLevel() const;
    // Outside the table (the "upgrade" command). Levels above 5 are refused.
    void setHealthLevel(int level);
    void setArmourLevel(int level);
    // Empty when no step has that level.
    std::string getLevelCaption(int level) const;

    // The seven saved attributes, on the Player's element.
    void readState(TiXmlElement* element);
    void writeState(TiXmlElement* element) const;

    // 100, 150, 300, 400, 500 for levels 1..5; -1 for any other level.
    static int maximumForLevel(int level);

    bool upgradePending;
    int cash;
    int swarmLevel;
    int healthLevel;
    int armourLevel;
    int maxHealth;
    int maxArmour;
    // The level of the last step applied, 0 before any.
    int currentLevel;
    std::string upgradeMessage;
    std::map<int, UpgradeInfo> upgrades;

    static constexpr int kMaxLevel = 5;
};
