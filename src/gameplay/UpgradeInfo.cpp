/*
 * Builds the records of the upgrade table; one built without arguments has its four levels at zero
 * and both texts empty.
 */
#include "gameplay/UpgradeInfo.h"

UpgradeInfo::UpgradeInfo() : level(0), swarmLevel(0), armourLevel(0), healthLevel(0) {}

UpgradeInfo::UpgradeInfo(int level, int swarmLevel, int armourLevel, int healthLevel, const std::string& message,
                         const std::string& caption)
    : level(level), swarmLevel(swarmLevel), armourLevel(armourLevel), healthLevel(healthLevel), message(message),
      caption(caption)
{
}

UpgradeInfo::~UpgradeInfo() = default;
