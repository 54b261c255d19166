/*
 * Turns a running cash total into upgrade levels and the health and armour maxima that go with
 * them. The constructor copies a constant step table into a map keyed by cash; checkUpgrade looks
 * the total up there and takes over the levels of the step reached, while the two setters change a
 * level without touching cash or step. Both routes share one helper that derives the maximum from
 * the level. The upgrade flag and message are not part of the saved state.
 */
#include "gameplay/PlayerProperties.h"

#include <tinyxml.h>

#include "core/util/Bounds.h"
#include "core/util/XmlUtil.h"

namespace {

struct StepRow {
    int cash;
    int level;
    int swarmLevel;
    int armourLevel;
    int healthLevel;
    const char* caption;
    const char* message;
};

// Each row holds the full set of levels after the step, so jumping over steps loses nothing.
const StepRow kSteps[] = {
    {50, 1, 1, 1, 2, "Level 1 - Max Health 150", "Upgraded to Level 1 : Max Health Increased"},
    {75, 2, 1, 2, 2, "Level 2 - Max Armour 150", "Upgraded to Level 2 : Max Armour Increased"},
    {100, 3, 2, 2, 2, "Level 3 - Swarm Upgraded", "Upgraded to Level 3 : Swarm Upgraded"},
    {150, 4, 2, 2, 3, "Level 4 - Max Health 300", "Upgraded to Level 4 : Max Health Increased"},
    {175, 5, 2, 3, 3, "Level 5 - Max Armour 300", "Upgraded to Level 5 : Max Armour Increased"},
    {200, 6, 3, 3, 3, "Level 6 - Swarm Upgraded", "Upgraded to Level 6 : Swarm Upgraded"},
    {250, 7, 3, 3, 4, "Level 7 - Max Health 400", "Upgraded to Level 7 : Max Health Increased"},
    {275, 8, 3, 4, 4, "Level 8 - Max Armour 400", "Upgraded to Level 8 : Max Armour Increased"},
    {300, 9, 4, 4, 4, "Level 9 - Swarm Upgraded", "Upgraded to Level 9 : Swarm Upgraded"},
    {350, 10, 4, 4, 5, "Level 10 - Max Health 500", "Upgraded to Level 10 : Max Health Increased"},
    {375, 11, 4, 5, 5, "Level 11 - Max Armour 500", "Upgraded to Level 11 : Max Armour Increased"},
    {400, 12, 5, 5, 5, "Level 12 - Swarm Upgraded", "Upgraded to Maximum Level 12 : Swarm Upgraded"},
};

// Stores `wanted` unless it is above the top level, then fits the maximum to the stored level
// (a level outside 1..5 leaves the maximum alone).
void applyLevel(int wanted, int& level, int& maximum)
{
    // A refused level still refreshes the maximum: asking for 6 at stored level 3 keeps 3 and sets
    // 300 again.
    if (wanted <= PlayerProperties::kMaxLevel)
        level = wanted;
    int value = PlayerProperties::maximumForLevel(level);
    if (value > 0)
        maximum = value;
}

} // namespace

PlayerProperties::PlayerProperties()
    : upgradePending(false), cash(0), swarmLevel(1), healthLevel(1), armourLevel(1), maxHealth(100), maxArmour(100),
      currentLevel(0)
{
    // The message is passed before the caption, the reverse of their order in the row; both have
    // the same type, so a mix-up would compile.
    for (const StepRow& row : kSteps)
        upgrades[row.cash] = UpgradeInfo(row.level, row.swarmLevel, row.armourLevel, row.healthLevel, row.message,
                                         row.caption);
}

PlayerProperties::~PlayerProperties() = default;

int PlayerProperties::maximumForLevel(int level)
{
    switch (level) {
    case 1: return 100;
    case 2: return 150;
    case 3: return 300;
    case 4: return 400;
    case 5: return 500;
    default: return -1;
    }
}

void PlayerProperties::checkUpgrade()
{
    // The highest step the cash has reached.
    auto reached = upgrades.upper_bound(cash);
    // Below 50 there is no earlier entry to step back to. With 160, upper_bound finds 175 and the
    // step back lands on 150, level 4; exactly 150 lands there too.
    if (reached == upgrades.begin())
        return;
    --reached;
    const UpgradeInfo& step = reached->second;
    if (step.level == currentLevel)
        return;

    currentLevel = step.level;
    // The table wins over the setters: health level 5 set at 60 cash falls back to 2, maximum 150,
    // when the total reaches 75.
    if (step.healthLevel != healthLevel)
        applyLevel(step.healthLevel, healthLevel, maxHealth);
    if (step.armourLevel != armourLevel)
        applyLevel(step.armourLevel, armourLevel, maxArmour);
    if (step.swarmLevel != swarmLevel && step.swarmLevel <= kMaxLevel)
        swarmLevel = step.swarmLevel;
    upgradePending = true;
    upgradeMessage = step.message;
}

int PlayerProperties::getCashToNextLevel() const
{
    auto next = upgrades.upper_bound(cash);
    // At 160 cash this gives 175 - 160 = 15. Saturating, because a hugely negative loaded total
    // would overflow a plain subtraction.
    return next == upgrades.end() ? 0 : saturatingSub(next->first, cash);
}

void PlayerProperties::setHealthLevel(int level)
{
    // An unchanged level leaves the maximum as it is, even one loaded with a different value.
    if (level != healthLevel)
        applyLevel(level, healthLevel, maxHealth);
}

void PlayerProperties::setArmourLevel(int level)
{
    if (level != armourLevel)
        applyLevel(level, armourLevel, maxArmour);
}

std::string PlayerProperties::getLevelCaption(int level) const
{
    // The map is keyed by cash, so a level has to be searched for.
    for (auto it = upgrades.rbegin(); it != upgrades.rend(); ++it)
        if (it->second.level == level)
            return it->second.caption;
    return std::string();
}

// Maxima are taken as saved, not derived from the levels. Restoring currentLevel keeps the next
// checkUpgrade from announcing the same step again.
void PlayerProperties::readState(TiXmlElement* element)
{
    cash = getIntAttribute(element, "cash");
    swarmLevel = getIntAttribute(element, "swarmlevel");
    healthLevel = getIntAttribute(element, "healthlevel");
    armourLevel = getIntAttribute(element, "armourlevel");
    maxHealth = getIntAttribute(element, "maxhealth");
    maxArmour = getIntAttribute(element, "maxarmour");
    currentLevel = getIntAttribute(element, "currentlevel");
}

void PlayerProperties::writeState(TiXmlElement* element) const
{
    setIntAttribute(element, "cash", cash);
    setIntAttribute(element, "swarmlevel", swarmLevel);
    setIntAttribute(element, "healthlevel", healthLevel);
    setIntAttribute(element, "armourlevel", armourLevel);
    setIntAttribute(element, "maxhealth", maxHealth);
    setIntAttribute(element, "maxarmour", maxArmour);
    setIntAttribute(element, "currentlevel", currentLevel);
}
