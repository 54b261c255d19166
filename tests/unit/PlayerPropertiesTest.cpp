/*
 * Turns cash totals into upgrade levels and checks the result on plain PlayerProperties objects,
 * with no game around them. The tests set cash, call checkUpgrade and compare levels, maxima,
 * message and pending flag, mostly through expectLevels. The step is chosen from the total, so it
 * does not matter how many pickups led there. Once raised, upgradePending stays set until the
 * caller clears it. The later tests change levels by hand, empty the table or pass the state
 * through XML, then let another check run on top.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tinyxml.h>

#include "gameplay/PlayerProperties.h"
#include "support/TestFiles.h"

namespace {

// Filled by position, so the order matters: {3, 2, 2, 2, 150, 150} is current level 3, health,
// armour and swarm 2, then the two maxima.
struct Levels {
    int current, health, armour, swarm, maxHealth, maxArmour;
};

// Uses EXPECT, so one wrong field does not hide the others. A failure is reported at a line in
// here, which is why the table loops set a SCOPED_TRACE first.
void expectLevels(const PlayerProperties& p, const Levels& l)
{
    EXPECT_EQ(p.currentLevel, l.current);
    EXPECT_EQ(p.healthLevel, l.health);
    EXPECT_EQ(p.armourLevel, l.armour);
    EXPECT_EQ(p.swarmLevel, l.swarm);
    EXPECT_EQ(p.maxHealth, l.maxHealth);
    EXPECT_EQ(p.maxArmour, l.maxArmour);
}

// A fresh object has current level 0, as no step is reached yet, while health, armour and swarm
// start at 1.
TEST(PlayerPropertiesTest, StartsAtLevelOneWithTheTwelveSteps)
{
    PlayerProperties p;
    EXPECT_FALSE(p.upgradePending);
    EXPECT_EQ(p.cash, 0);
    expectLevels(p, {0, 1, 1, 1, 100, 100});
    EXPECT_EQ(p.upgradeMessage, "");

    const std::vector<int> keys = {50, 75, 100, 150, 175, 200, 250, 275, 300, 350, 375, 400};
    ASSERT_EQ(p.upgrades.size(), keys.size());
    int level = 1;
    for (int key : keys) {
        // at() throws for a missing key, so the key's presence is asserted before it is looked up.
        ASSERT_EQ(p.upgrades.count(key), 1u) << key;
        EXPECT_EQ(p.upgrades.at(key).level, level) << key;
        ++level;
    }
    EXPECT_EQ(p.getLevelCaption(1), "Level 1 - Max Health 150");
    EXPECT_EQ(p.getLevelCaption(12), "Level 12 - Swarm Upgraded");
    // Levels outside 1 to 12 give an empty caption, and so does 0, the level a new player has.
    EXPECT_EQ(p.getLevelCaption(0), "");
    EXPECT_EQ(p.getLevelCaption(13), "");
}

// One call of checkUpgrade at each cash total, from a fresh player.
TEST(PlayerPropertiesTest, CheckUpgradeAppliesTheHighestStepReached)
{
    struct Case {
        int cash;
        Levels after;
        bool pending;
        const char* message;
        int toNext;
    };
    // Each row holds the sum of the steps passed. Cash 180 is past 50, 75, 100, 150 and 175: two
    // health steps bring health to 3 and its maximum to 300, and the next step at 200 is 20 away.
    // From 400 on there is no next step, so the distance is 0.
    const Case cases[] = {
        {0, {0, 1, 1, 1, 100, 100}, false, "", 50},
        {49, {0, 1, 1, 1, 100, 100}, false, "", 1},
        {50, {1, 2, 1, 1, 150, 100}, true, "Upgraded to Level 1 : Max Health Increased", 25},
        {75, {2, 2, 2, 1, 150, 150}, true, "Upgraded to Level 2 : Max Armour Increased", 25},
        {120, {3, 2, 2, 2, 150, 150}, true, "Upgraded to Level 3 : Swarm Upgraded", 30},
        {180, {5, 3, 3, 2, 300, 300}, true, "Upgraded to Level 5 : Max Armour Increased", 20},
        {260, {7, 4, 3, 3, 400, 300}, true, "Upgraded to Level 7 : Max Health Increased", 15},
        {360, {10, 5, 4, 4, 500, 400}, true, "Upgraded to Level 10 : Max Health Increased", 15},
        {399, {11, 5, 5, 4, 500, 500}, true, "Upgraded to Level 11 : Max Armour Increased", 1},
        {400, {12, 5, 5, 5, 500, 500}, true, "Upgraded to Maximum Level 12 : Swarm Upgraded", 0},
        {5000, {12, 5, 5, 5, 500, 500}, true, "Upgraded to Maximum Level 12 : Swarm Upgraded", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cash);
        // A new object for each row, as levels left from the row before would hide a step that was
        // not applied.
        PlayerProperties p;
        p.cash = c.cash;
        p.checkUpgrade();
        expectLevels(p, c.after);
        EXPECT_EQ(p.upgradePending, c.pending);
        EXPECT_EQ(p.upgradeMessage, c.message);
        EXPECT_EQ(p.getCashToNextLevel(), c.toNext);
    }
}

// Cash collected in small amounts, the way the Player adds it: every step is announced once,
// in order, and the announcement is cleared by the Player in between.
TEST(PlayerPropertiesTest, CollectingCashAnnouncesEveryStepOnce)
{
    PlayerProperties p;
    std::vector<int> announced;
    // A hundred pickups of 5 end at 500, past the last step at 400. The steps lie at least 25
    // apart, so no pickup crosses two of them.
    for (int i = 0; i < 100; ++i) {
        p.cash += 5;
        p.checkUpgrade();
        if (p.upgradePending) {
            announced.push_back(p.currentLevel);
            // The space after the number keeps "Level 1 " from being found in "Level 12 ".
            EXPECT_NE(p.upgradeMessage.find("Level " + std::to_string(p.currentLevel) + " "), std::string::npos)
                << p.upgradeMessage;
            // Without this the flag would still be set at the next pickup, and the same level
            // would be listed again.
            p.upgradePending = false;
        }
    }
    EXPECT_EQ(announced, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    expectLevels(p, {12, 5, 5, 5, 500, 500});
}

TEST(PlayerPropertiesTest, AStepAlreadyAppliedChangesNothing)
{
    PlayerProperties p;
    p.cash = 40;
    p.checkUpgrade();
    p.cash = 120;
    p.checkUpgrade();
    expectLevels(p, {3, 2, 2, 2, 150, 150});
    EXPECT_EQ(p.upgradeMessage, "Upgraded to Level 3 : Swarm Upgraded");

    // Still pending: a second check leaves the flag set.
    p.checkUpgrade();
    EXPECT_TRUE(p.upgradePending);
    // Cleared by the announcement: a second check does not raise it again.
    p.upgradePending = false;
    // One short of the step at 150, so the step reached is still 3, the current level.
    p.cash = 149;
    p.checkUpgrade();
    EXPECT_FALSE(p.upgradePending);
    expectLevels(p, {3, 2, 2, 2, 150, 150});
}

TEST(PlayerPropertiesTest, SettingALevelOutsideTheTable)
{
    struct Case {
        int level;
        int storedLevel;
        int maximum;
    };
    // Level 6 is refused and leaves level 1 with 100. Levels 0 and -3 are stored, but the maximum
    // stays at the 100 it had.
    const Case cases[] = {
        {1, 1, 100}, {2, 2, 150}, {3, 3, 300}, {4, 4, 400}, {5, 5, 500},
        {6, 1, 100},  // refused
        {0, 0, 100},  // stored, maximum kept
        {-3, -3, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        PlayerProperties health;
        health.setHealthLevel(c.level);
        EXPECT_EQ(health.healthLevel, c.storedLevel);
        EXPECT_EQ(health.maxHealth, c.maximum);
        EXPECT_EQ(health.armourLevel, 1);
        EXPECT_EQ(health.maxArmour, 100);

        PlayerProperties armour;
        armour.setArmourLevel(c.level);
        EXPECT_EQ(armour.armourLevel, c.storedLevel);
        EXPECT_EQ(armour.maxArmour, c.maximum);
        EXPECT_EQ(armour.healthLevel, 1);
        EXPECT_EQ(armour.maxHealth, 100);
    }

    // The same level again leaves a hand-set maximum alone.
    PlayerProperties same;
    // 123 belongs to no level, so it shows whether the call worked the maximum out again: that
    // would give 100.
    same.maxHealth = 123;
    same.setHealthLevel(1);
    EXPECT_EQ(same.maxHealth, 123);
}

TEST(PlayerPropertiesTest, ReachingAStepSetsHandRaisedLevelsBack)
{
    PlayerProperties p;
    p.cash = 75;
    p.checkUpgrade();
    p.setArmourLevel(5);
    p.swarmLevel = 4;
    EXPECT_EQ(p.maxArmour, 500);

    // A step writes its own levels rather than adding to the present ones: step 3 means armour 2,
    // so the 5 set by hand and its 500 are gone.
    p.cash = 100;
    p.checkUpgrade();
    expectLevels(p, {3, 2, 2, 2, 150, 150});

    // A level set to 0 comes back up with the next step too.
    p.setHealthLevel(0);
    p.cash = 150;
    p.checkUpgrade();
    EXPECT_EQ(p.healthLevel, 3);
    EXPECT_EQ(p.maxHealth, 300);
}

TEST(PlayerPropertiesTest, EmptyTableNeverUpgrades)
{
    PlayerProperties p;
    p.upgrades.clear();
    p.cash = 1000;
    p.checkUpgrade();
    expectLevels(p, {0, 1, 1, 1, 100, 100});
    EXPECT_FALSE(p.upgradePending);
    EXPECT_EQ(p.getCashToNextLevel(), 0);
    EXPECT_EQ(p.getLevelCaption(1), "");
}

// Saved through a real file, read back into a fresh object on a fresh element.
TEST(PlayerPropertiesTest, SaveRoundTripThroughAFile)
{
    PlayerProperties p;
    p.cash = 260;
    p.checkUpgrade();
    // Cash 260 alone would give armour 3 and 300. The 5 makes sure that the loaded value comes
    // from the file and is not worked out from the cash.
    p.setArmourLevel(5);
    p.upgradePending = false;

    TempDir dir;
    const std::string path = dir.file("save.xml");
    {
        TiXmlDocument doc;
        // LinkEndChild hands the element to the document, which deletes it, so there is no delete
        // here.
        TiXmlElement* element = new TiXmlElement("body");
        doc.LinkEndChild(element);
        p.writeState(element);
        ASSERT_TRUE(doc.SaveFile(path));
    }
    const std::string text = readFile(path);
    for (const char* attribute : {"cash=\"260\"", "swarmlevel=\"3\"", "healthlevel=\"4\"", "armourlevel=\"5\"",
                                  "maxhealth=\"400\"", "maxarmour=\"500\"", "currentlevel=\"7\""})
        EXPECT_NE(text.find(attribute), std::string::npos) << attribute << " in " << text;

    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(path));
    PlayerProperties loaded;
    loaded.readState(doc.RootElement());
    EXPECT_EQ(loaded.cash, 260);
    expectLevels(loaded, {7, 4, 5, 3, 400, 500});
    EXPECT_FALSE(loaded.upgradePending);
    EXPECT_EQ(loaded.upgrades.size(), 12u);

    // The loaded current level is the step reached, so nothing is announced again...
    loaded.checkUpgrade();
    EXPECT_FALSE(loaded.upgradePending);
    EXPECT_EQ(loaded.armourLevel, 5);
    // ...until the next step.
    loaded.cash = 275;
    loaded.checkUpgrade();
    EXPECT_TRUE(loaded.upgradePending);
    // Step 8 carries armour 4, which replaces the loaded 5 and lowers the maximum from 500 to 400.
    expectLevels(loaded, {8, 4, 4, 3, 400, 400});
}

TEST(PlayerPropertiesTest, ReadingAnElementWithoutTheAttributesGivesZeros)
{
    // Text with a leading number is read as that number, "lots" as 0. Missing attributes also give
    // 0 and not the starting values of 1 and 100.
    TiXmlElement element("body");
    element.SetAttribute("cash", "88 dollars");
    element.SetAttribute("maxhealth", "lots");
    PlayerProperties p;
    p.readState(&element);
    EXPECT_EQ(p.cash, 88);
    expectLevels(p, {0, 0, 0, 0, 0, 0});

    // A later pickup still reaches the right step from the zeros.
    p.checkUpgrade();
    // Cash 88 lies past the step at 75. That step sets absolute levels, so even swarm, which it
    // does not raise, comes back from 0 to 1.
    expectLevels(p, {2, 2, 2, 1, 150, 150});
}

} // namespace
