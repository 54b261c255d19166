#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/console/GameVar.h"
#include "gameplay/DefaultGameplay.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Inventory.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerProperties.h"
#include "gameplay/UpgradeLevelText.h"
#include "gameplay/weapons/FireableWeapon.h"
#include "gameplay/weapons/WeaponMappings.h"
#include "presentation/hud/ImageHudItem.h"
#include "presentation/hud/TextHudItem.h"
#include "presentation/render/ImageFontRenderer.h"
#include "presentation/render/Renderer.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"
#include "unit/HudRecordingRenderer.h"

namespace {

// Texts measure 10 pixels a character and as high as the font's size, as the bitmap fonts
// report their height.
class MeasuringFonts : public RecordingFontRenderer {
public:
    int selectedSize = 0;
    void selectFont(const std::string& name, int size) override
    {
        selectedSize = size;
        RecordingFontRenderer::selectFont(name, size);
    }
    float textWidth(const std::string& text) override { return 10.0f * static_cast<float>(text.size()); }
    float textHeight(const std::string&) override { return static_cast<float>(selectedSize); }
};

// A weapon that only keeps its next fire time, for the swarm cooldown.
class CooldownWeapon : public FireableWeapon {
public:
    bool fire(Body*, const Vector&, const Vector&, float) override { return false; }
};

std::string colourText(const RGBAColour& c)
{
    return callText("rgba", c.r, c.g, c.b, c.a);
}

// A HUD as the rules hold it: items created, sized to the window, the game clock under the
// test's control and a player to read.
class GameHudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initWeaponMappings();
        getGameVar("lowhealthflash")->setValue("1");
        singleton = GameplaySingleton::instance();
        singleton->clock.start = 1000;
        setNow(0);
        hud.measureFonts = &fonts;
        hud.createItems();
        hud.resize(640, 480);
        hud.player = &player;
        player.health = 100;
        player.armour = 50;
    }

    void TearDown() override
    {
        GameplaySingleton::destroy();
    }

    // Game time in milliseconds.
    void setNow(float gameMs) { singleton->clock.now = singleton->clock.start + gameMs; }

    std::vector<std::string> drawCalls(float dt)
    {
        renderer.clear();
        hud.draw(&renderer, dt);
        return renderer.calls;
    }

    GameplaySingleton* singleton = nullptr;
    MeasuringFonts fonts;
    HudRecordingRenderer renderer;
    Player player;
    GameHUD hud;
};

struct ItemRow {
    const char* what;
    HudItem* GameHUD::*field;
    int x, y, w, h;
    int fontSize; // 0 for images
    bool shadow;
    int r, g, b, a;
    const char* content; // text, or image path
    bool shown;
};

#define ITEM(f) #f, reinterpret_cast<HudItem * GameHUD::*>(&GameHUD::f)

const ItemRow itemRows[] = {
    {ITEM(healthIcon), 19, 462, 16, 16, 0, false, 255, 255, 255, 255, "data/images/health.png", true},
    {ITEM(healthText), 39, 450, 0, 0, 14, true, 255, 255, 255, 255, "150", true},
    {ITEM(armourIcon), 19, 442, 16, 16, 0, false, 255, 255, 255, 255, "data/images/armour.png", true},
    {ITEM(armourText), 39, 430, 0, 0, 14, true, 255, 0, 0, 255, "150", true},
    {ITEM(swarmTimerIcon), 19, 418, 16, 16, 0, false, 255, 255, 255, 255, "data/images/swarmtimer.png", true},
    {ITEM(swarmTimerText), 39, 406, 0, 0, 14, true, 255, 0, 0, 255, "0", true},
    {ITEM(quadIcon), 19, 398, 16, 16, 0, false, 255, 255, 255, 255, "data/images/quad.png", false},
    {ITEM(quadText), 39, 386, 0, 0, 14, true, 255, 0, 0, 255, "0", false},
    {ITEM(invincIcon), 19, 378, 16, 16, 0, false, 255, 255, 255, 255, "data/images/invincibility.png", false},
    {ITEM(invincText), 39, 366, 0, 0, 14, true, 255, 0, 0, 255, "0", false},
    {ITEM(raceIcon), 19, 358, 16, 16, 0, false, 255, 255, 255, 255, "data/images/racetimer.png", false},
    {ITEM(raceText), 39, 346, 0, 0, 14, true, 255, 0, 0, 255, "0", false},
    {ITEM(currentWeaponIcon), 504, 462, 64, 32, 0, false, 255, 255, 255, 255, "data/images/rocketlauncher.png",
     true},
    {ITEM(weaponNameText), 504, 418, 0, 0, 18, true, 255, 0, 0, 255, "rocket launcher", true},
    {ITEM(ammoText), 576, 438, 0, 0, 18, true, 255, 0, 0, 255, "23", true},
    {ITEM(messageText), 504, 394, 0, 0, 18, true, 255, 0, 0, 255, "", false},
    {ITEM(positionedMessageText), 0, 0, 0, 0, 18, true, 255, 0, 0, 255, "", false},
    {ITEM(weaponMarker), 0, 0, 40, 24, 0, false, 255, 255, 255, 255, "data/images/weaponselected.png", false},
    {ITEM(weaponBarNameText), 100, 444, 0, 0, 18, true, 255, 0, 0, 255, "", false},
    {ITEM(upgradeBackground), 180, 415, 280, 350, 0, false, 50, 50, 100, 255, "data/images/techbase.png", false},
    {ITEM(upgradeTitle), 200, 392, 0, 0, 18, false, 255, 255, 255, 255, "Upgrades", false},
    {ITEM(currentLevelText), 200, 369, 0, 0, 14, false, 255, 255, 255, 255, "Current Level : 1", false},
    {ITEM(currentCashText), 200, 350, 0, 0, 14, false, 255, 255, 255, 255, "Current Cash : ", false},
    {ITEM(cashToNextText), 200, 331, 0, 0, 14, false, 255, 255, 255, 255, "Cash Until Next Level : ", false},
};

void expectItem(const ItemRow& row, HudItem* item)
{
    SCOPED_TRACE(row.what);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(row.x, item->designX);
    EXPECT_EQ(row.y, item->designY);
    EXPECT_EQ(row.w, item->designWidth);
    EXPECT_EQ(row.h, item->designHeight);
    EXPECT_EQ(row.shown, item->visible);
    EXPECT_EQ(callText("rgba", row.r, row.g, row.b, row.a), colourText(item->colour));
    if (row.fontSize) {
        auto* text = dynamic_cast<TextHudItem*>(item);
        ASSERT_NE(nullptr, text);
        EXPECT_EQ("vera", text->fontName);
        EXPECT_EQ(row.fontSize, text->fontSize);
        EXPECT_EQ(row.shadow, text->shadow);
        EXPECT_EQ(row.content, text->text);
    } else {
        auto* image = dynamic_cast<ImageHudItem*>(item);
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(row.content, image->imagePath);
    }
}

} // namespace

TEST_F(GameHudTest, ItemsAreCreatedInDrawingOrderWithTheirLayoutAndContents)
{
    ASSERT_EQ(46u, hud.items.size());
    for (const ItemRow& row : itemRows)
        expectItem(row, hud.*(row.field));

    // Drawing order: status, weapon panel, weapon bar, upgrade screen.
    std::vector<HudItem*> expected = {hud.healthIcon,     hud.healthText,     hud.armourIcon,    hud.armourText,
                                      hud.swarmTimerIcon, hud.swarmTimerText, hud.quadIcon,      hud.quadText,
                                      hud.invincIcon,     hud.invincText,     hud.raceIcon,      hud.raceText,
                                      hud.currentWeaponIcon, hud.weaponNameText, hud.ammoText, hud.messageText,
                                      hud.positionedMessageText};
    for (ImageHudItem* icon : hud.weaponIcons)
        expected.push_back(icon);
    expected.push_back(hud.weaponMarker);
    expected.push_back(hud.weaponBarNameText);
    expected.push_back(hud.upgradeBackground);
    expected.push_back(hud.upgradeTitle);
    expected.push_back(hud.currentLevelText);
    expected.push_back(hud.currentCashText);
    expected.push_back(hud.cashToNextText);
    for (UpgradeLevelText* text : hud.upgradeLevelItems)
        expected.push_back(text);
    EXPECT_EQ(expected, hud.items);

    // Image settings: the current weapon glows in two layers; bar icons and marker are
    // clamped with one glow layer; the background is clamped without glow.
    EXPECT_TRUE(hud.currentWeaponIcon->glow);
    EXPECT_EQ(2, hud.currentWeaponIcon->glowLayers);
    EXPECT_EQ(150, hud.currentWeaponIcon->glowAlphaStep);
    EXPECT_FALSE(hud.currentWeaponIcon->clamp);
    EXPECT_EQ("data/images/rocketlauncher_glow.png", hud.currentWeaponIcon->glowImagePath);
    EXPECT_FALSE(hud.healthIcon->glow);
    EXPECT_FALSE(hud.healthIcon->clamp);
    EXPECT_FALSE(hud.healthIcon->additive);
    EXPECT_TRUE(hud.upgradeBackground->clamp);
    EXPECT_FALSE(hud.upgradeBackground->glow);
    EXPECT_TRUE(hud.weaponMarker->clamp);
    EXPECT_TRUE(hud.weaponMarker->glow);
    EXPECT_EQ(1, hud.weaponMarker->glowLayers);

    const char* iconNames[] = {"grapple", "pistol",  "plasmagun",    "shotgun", "chaingun",
                               "grenadelauncher", "rocketlauncher", "railgun", "lightninggun", "swarm"};
    for (int slot = 1; slot <= 10; ++slot) {
        SCOPED_TRACE(slot);
        ImageHudItem* icon = hud.weaponIcons[slot - 1];
        EXPECT_EQ(150 + 34 * (slot - 1), icon->designX);
        EXPECT_EQ(472, icon->designY);
        EXPECT_EQ(32, icon->designWidth);
        EXPECT_EQ(16, icon->designHeight);
        EXPECT_EQ(std::string("data/images/") + iconNames[slot - 1] + ".png", icon->imagePath);
        EXPECT_TRUE(icon->clamp);
        EXPECT_FALSE(icon->additive);
        EXPECT_TRUE(icon->glow);
        EXPECT_EQ(1, icon->glowLayers);
        EXPECT_EQ(150, icon->glowAlphaStep);
        EXPECT_FALSE(icon->visible);
        EXPECT_EQ("rgba 255 255 255 255", colourText(icon->colour));
    }
    int level = 1;
    for (UpgradeLevelText* text : hud.upgradeTexts) {
        SCOPED_TRACE(level);
        EXPECT_EQ(hud.upgradeLevelItems[level - 1], text);
        EXPECT_EQ(level, text->level);
        EXPECT_EQ(200, text->designX);
        EXPECT_EQ(302 - 20 * (level - 1), text->designY);
        EXPECT_EQ(14, text->fontSize);
        EXPECT_EQ("", text->text);
        EXPECT_FALSE(text->visible);
        EXPECT_EQ("rgba 0 0 0 0", colourText(text->colour));
        ++level;
    }
    EXPECT_EQ(12, level - 1);
}

TEST_F(GameHudTest, ItemsAreMadeOnceAndAHudWithoutThemIsSafeToDrive)
{
    hud.createItems();
    EXPECT_EQ(46u, hud.items.size());

    GameHUD bare;
    bare.player = &player;
    bare.update(0.025f);
    bare.showMessage("x");
    bare.announce(8, "x");
    bare.showWeaponName(3);
    bare.setUpgradeScreenVisible(true);
    bare.clearMessageTimers();
    bare.resize(800, 600);
    bare.draw(&renderer, 0.02f);
    EXPECT_TRUE(bare.items.empty());
}

TEST_F(GameHudTest, ADoubleSizeWindowDoublesPositionsAndImageSizesButNotFonts)
{
    hud.resize(1280, 960);
    EXPECT_EQ(callText("at", 38, 924, 32, 32),
              callText("at", hud.healthIcon->x, hud.healthIcon->y, hud.healthIcon->width, hud.healthIcon->height));
    EXPECT_EQ(callText("at", 1008, 924, 128, 64),
              callText("at", hud.currentWeaponIcon->x, hud.currentWeaponIcon->y, hud.currentWeaponIcon->width,
                       hud.currentWeaponIcon->height));
    EXPECT_EQ(callText("at", 400, 404), callText("at", hud.upgradeLevelItems[5]->x, hud.upgradeLevelItems[5]->y));
    EXPECT_EQ(14, hud.healthText->fontSize);
    EXPECT_EQ(18, hud.weaponNameText->fontSize);

    // Drawn at the window pixels; the text keeps its font size.
    hud.healthText->setText("77");
    drawCalls(0);
    std::vector<std::string>& text = renderer.fonts.calls;
    EXPECT_NE(text.end(), std::find(text.begin(), text.end(), "shadowtext 78 900 77"));
    EXPECT_NE(renderer.calls.end(), std::find(renderer.calls.begin(), renderer.calls.end(),
                                              "image 38 924 0 32 32 data/images/health.png alpha repeat"));
}

// At start-up the rules lay out the HUD before the bitmap fonts are loaded; the upgrade
// screen must still come out as the fonts' sizes give it.
TEST_F(GameHudTest, UpgradeScreenLayoutDoesNotDependOnTheFontsBeingLoadedYet)
{
    ImageFontRenderer notLoaded;
    GameHUD early;
    early.measureFonts = &notLoaded;
    early.createItems();
    early.resize(800, 600);
    EXPECT_EQ(392, early.upgradeTitle->designY);
    EXPECT_EQ(369, early.currentLevelText->designY);
    EXPECT_EQ(350, early.currentCashText->designY);
    EXPECT_EQ(331, early.cashToNextText->designY);
    EXPECT_EQ(302, early.upgradeLevelItems[0]->designY);
    EXPECT_EQ(82, early.upgradeLevelItems[11]->designY);
    // 800 / 640 and 600 / 480.
    EXPECT_EQ(callText("at", 250, 490), callText("at", early.upgradeTitle->x, early.upgradeTitle->y));

    // Other font heights move the lines by the rule.
    class TallFonts : public MeasuringFonts {
    public:
        float textHeight(const std::string&) override { return static_cast<float>(selectedSize + 2); }
    } tall;
    early.measureFonts = &tall;
    early.resize(640, 480);
    EXPECT_EQ(410 - 20, early.upgradeTitle->designY);
    EXPECT_EQ(410 - 40 - 5, early.currentLevelText->designY);
    EXPECT_EQ(365 - 5 - 16, early.currentCashText->designY);
    EXPECT_EQ(344 - 5 - 16, early.cashToNextText->designY);
    EXPECT_EQ(323 - 15 - 16, early.upgradeLevelItems[0]->designY);
    EXPECT_EQ(292 - 20, early.upgradeLevelItems[1]->designY);
}

TEST_F(GameHudTest, StatusTextsFollowThePlayer)
{
    player.health = 87;
    player.armour = 0;
    player.inventory.activeSlot = 4;
    player.inventory.ammo[3] = 12;
    hud.update(0.025f);
    EXPECT_EQ("87", hud.healthText->text);
    EXPECT_EQ("0", hud.armourText->text);
    EXPECT_EQ("Shotgun", hud.weaponNameText->text);
    EXPECT_EQ("12", hud.ammoText->text);
    EXPECT_EQ("data/images/shotgun.png", hud.currentWeaponIcon->imagePath);
    EXPECT_EQ("data/images/shotgun_glow.png", hud.currentWeaponIcon->glowImagePath);
    EXPECT_FALSE(hud.quadIcon->visible);
    EXPECT_FALSE(hud.invincText->visible);
    EXPECT_FALSE(hud.raceIcon->visible);
    // A killing blow leaves the health below zero while the player lies dead.
    player.health = -35;
    hud.update(0.025f);
    EXPECT_EQ("0", hud.healthText->text);
    // A pickup of a negative amount leaves armour below none, which counts as none.
    player.armour = -40;
    hud.update(0.025f);
    EXPECT_EQ("0", hud.armourText->text);
    player.armour = 0;

    // Ammunition: unlimited, missing entry, a slot whose weapon the tables lack.
    struct AmmoCase {
        int slot;
        bool setCount;
        int count;
        const char* name;
        const char* text;
    };
    const AmmoCase cases[] = {
        {2, true, -1, "Pistol", "INF"},
        {7, true, 0, "Rocket Launcher", "0"},
        {7, true, 999, "Rocket Launcher", "999"},
        {8, false, 0, "Railgun", "0"},
        {11, false, 0, "Magnetic Gun", "0"},
        {12, false, 0, "invalid", "0"},
        {0, false, 0, "invalid", "0"},
    };
    for (const AmmoCase& c : cases) {
        SCOPED_TRACE(c.slot);
        player.inventory.ammo.clear();
        if (c.setCount)
            player.inventory.ammo[c.slot - 1] = c.count;
        player.inventory.activeSlot = c.slot;
        hud.update(0.025f);
        EXPECT_EQ(c.name, hud.weaponNameText->text);
        EXPECT_EQ(c.text, hud.ammoText->text);
    }
    EXPECT_EQ("data/images/invalid.png", hud.currentWeaponIcon->imagePath);
}

TEST_F(GameHudTest, PowerUpAndSwarmTimersCountWholeSeconds)
{
    auto* swarm = new CooldownWeapon();
    delete player.inventory.weapons[10];
    player.inventory.weapons[10] = swarm; // the inventory deletes it
    player.hasquad = true;
    player.hasinvinc = true;
    setNow(5000);

    // Milliseconds left -> the text. The invincibility timer runs apart from the other two,
    // so one shown in the other's place fails. The swarm reads "Ready!" only once it can fire.
    struct TimerCase {
        float left;
        const char* seconds;
        const char* swarmText;
        float invincLeft;
        const char* invincSeconds;
    };
    const TimerCase cases[] = {
        {12500, "12", "12", 7300, "7"},         {1000, "1", "1", 2999, "2"},
        {999, "0", "0", -999, "0"},             {1, "0", "0", 45000, "45"},
        {0, "0", "Ready!", 1001, "1"},          {-1500, "-1", "Ready!", -2500, "-2"},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.left);
        player.quadtime = 5000 + c.left;
        player.invinctime = 5000 + c.invincLeft;
        swarm->nextFireTime = 5000 + c.left;
        hud.update(0.025f);
        EXPECT_TRUE(hud.quadIcon->visible);
        EXPECT_TRUE(hud.quadText->visible);
        EXPECT_TRUE(hud.invincIcon->visible);
        EXPECT_TRUE(hud.invincText->visible);
        EXPECT_EQ(c.seconds, hud.quadText->text);
        EXPECT_EQ(c.invincSeconds, hud.invincText->text);
        EXPECT_EQ(c.swarmText, hud.swarmTimerText->text);
    }

    player.hasquad = false;
    hud.update(0.025f);
    EXPECT_FALSE(hud.quadIcon->visible);
    EXPECT_FALSE(hud.quadText->visible);
    EXPECT_TRUE(hud.invincIcon->visible);
}

// Until the weapon kinds exist the inventory's slots have no weapon objects.
TEST_F(GameHudTest, ASwarmSlotWithoutAWeaponReadsReady)
{
    player.inventory.weapons.erase(10);
    hud.update(0.025f);
    EXPECT_EQ("Ready!", hud.swarmTimerText->text);
}

TEST_F(GameHudTest, WithoutAPlayerTextsEmptyAndTheRestKeepsItsLastState)
{
    auto* swarm = new CooldownWeapon();
    delete player.inventory.weapons[10];
    player.inventory.weapons[10] = swarm;
    swarm->nextFireTime = 3500;
    player.hasquad = true;
    player.quadtime = 9000;
    player.inventory.activeSlot = 5;
    player.inventory.owned.clear();
    player.inventory.owned[2] = 1;
    hud.update(0.025f);
    ASSERT_EQ("3", hud.swarmTimerText->text);
    ASSERT_TRUE(hud.quadIcon->visible);

    hud.player = nullptr;
    hud.update(0.025f);
    EXPECT_EQ("", hud.healthText->text);
    EXPECT_EQ("", hud.armourText->text);
    EXPECT_EQ("", hud.weaponNameText->text);
    EXPECT_EQ("", hud.ammoText->text);
    EXPECT_EQ("3", hud.swarmTimerText->text);
    EXPECT_EQ("data/images/chaingun.png", hud.currentWeaponIcon->imagePath);
    EXPECT_FALSE(hud.quadIcon->visible);
    EXPECT_FALSE(hud.quadText->visible);
    EXPECT_EQ("rgba 255 255 255 255", colourText(hud.weaponIcons[1]->colour));
    EXPECT_EQ("rgba 255 255 255 100", colourText(hud.weaponIcons[2]->colour));

    // No pulse, no upgrade screen, and the draw still works.
    player.health = 10;
    std::vector<std::string> calls = drawCalls(0.1f);
    EXPECT_EQ(calls.end(), std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
                  return c.find("cloud.png") != std::string::npos;
              }));
    hud.setUpgradeScreenVisible(true);
    EXPECT_FALSE(hud.upgradeTitle->visible);
    EXPECT_FALSE(hud.upgradeLevelItems[0]->visible);
}

TEST_F(GameHudTest, UnownedWeaponsAreDimmedWithoutAddingEntriesToTheInventory)
{
    player.inventory.owned.clear();
    player.inventory.owned[1] = 1;
    player.inventory.owned[3] = 0;
    player.inventory.owned[10] = 2;
    hud.update(0.025f);
    for (int slot = 1; slot <= 10; ++slot) {
        SCOPED_TRACE(slot);
        bool have = slot == 1 || slot == 10;
        EXPECT_EQ(have ? "rgba 255 255 255 255" : "rgba 255 255 255 100", colourText(hud.weaponIcons[slot - 1]->colour));
    }
    // Whatever the HUD reads must not turn up in the save game as w4="0" and so on.
    EXPECT_EQ(3u, player.inventory.owned.size());
}

TEST_F(GameHudTest, RaceTimeShowsWhileTheRulesRunARace)
{
    DefaultGameplay rules;
    singleton->gameplay = &rules;
    hud.update(0.025f);
    EXPECT_FALSE(hud.raceIcon->visible);

    rules.raceActive = true;
    rules.raceTimer.start = 40000;
    rules.raceTimer.now = 52500;
    hud.update(0.025f);
    EXPECT_TRUE(hud.raceIcon->visible);
    EXPECT_TRUE(hud.raceText->visible);
    EXPECT_EQ("12.5", hud.raceText->text);
    rules.raceTimer.now = 40000 + 123456.7f;
    hud.update(0.025f);
    EXPECT_EQ("123.457", hud.raceText->text);

    rules.raceActive = false;
    hud.update(0.025f);
    EXPECT_FALSE(hud.raceIcon->visible);
    EXPECT_FALSE(hud.raceText->visible);
    singleton->gameplay = nullptr;
}

TEST_F(GameHudTest, MessagesStayTwoSecondsAndANewOneRestartsTheTime)
{
    setNow(10000);
    hud.showMessage("Picked up Shells");
    EXPECT_TRUE(hud.messageText->visible);
    EXPECT_EQ("Picked up Shells", hud.messageText->text);
    setNow(11500);
    hud.update(0.025f);
    EXPECT_TRUE(hud.messageText->visible);

    hud.showMessage("Picked up Rockets");
    setNow(13000);
    hud.update(0.025f);
    EXPECT_TRUE(hud.messageText->visible);
    EXPECT_EQ("Picked up Rockets", hud.messageText->text);
    setNow(13500);
    hud.update(0.025f);
    EXPECT_FALSE(hud.messageText->visible);

    hud.showMessage("Health");
    hud.announce(8, "Checkpoint");
    hud.showWeaponName(3);
    hud.clearMessageTimers();
    EXPECT_TRUE(hud.messageText->visible); // until the next step
    hud.update(0.025f);
    EXPECT_FALSE(hud.messageText->visible);
    EXPECT_FALSE(hud.positionedMessageText->visible);
    EXPECT_FALSE(hud.weaponMarker->visible);
    EXPECT_FALSE(hud.weaponIcons[0]->visible);
}

TEST_F(GameHudTest, AnnouncementsTakeTheirAnchorAndStayFiveSeconds)
{
    // "abcdefghij": 100 pixels wide, 18 high in a 640 x 480 window.
    struct AnchorCase {
        int position;
        int x, y;
    };
    const AnchorCase cases[] = {
        {0, 10, 10},  {1, 270, 10},  {2, 530, 10},  {3, 530, 231}, {4, 530, 452},
        {5, 270, 452}, {6, 10, 452}, {7, 10, 231},  {8, 270, 231}, {9, 10, 10},
        {-1, 10, 10}, {1000, 10, 10},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(c.position);
        hud.announce(c.position, "abcdefghij");
        EXPECT_EQ(c.x, hud.positionedMessageText->designX);
        EXPECT_EQ(c.y, hud.positionedMessageText->designY);
        EXPECT_EQ(c.x, hud.positionedMessageText->x);
        EXPECT_EQ(c.y, hud.positionedMessageText->y);
        EXPECT_EQ("abcdefghij", hud.positionedMessageText->text);
        EXPECT_TRUE(hud.positionedMessageText->visible);
    }

    // A second announcement replaces text and place and restarts the 5000 ms.
    setNow(1000);
    hud.announce(8, "Race Started!!");
    setNow(4000);
    hud.announce(1, "Checkpoint: 3");
    setNow(8500);
    hud.update(0.025f);
    EXPECT_TRUE(hud.positionedMessageText->visible);
    EXPECT_EQ("Checkpoint: 3", hud.positionedMessageText->text);
    EXPECT_EQ(320 - 65, hud.positionedMessageText->designX);
    EXPECT_EQ(10, hud.positionedMessageText->designY);
    setNow(9000);
    hud.update(0.025f);
    EXPECT_FALSE(hud.positionedMessageText->visible);

    // Placed at once in a larger window, and kept there by a resize.
    hud.resize(1280, 960);
    hud.announce(8, "abcdefghij"); // 100 pixels = 50 design units, 18 pixels = 9 units
    EXPECT_EQ(295, hud.positionedMessageText->designX);
    EXPECT_EQ(236, hud.positionedMessageText->designY);
    EXPECT_EQ(590, hud.positionedMessageText->x);
    EXPECT_EQ(472, hud.positionedMessageText->y);
    hud.resize(640, 480);
    EXPECT_EQ(295, hud.positionedMessageText->x);
}

// In a wide window the text's height in design units must come from the vertical scale,
// or a top anchor puts the letters past the top edge.
TEST_F(GameHudTest, ATopAnnouncementStaysInsideAWideWindow)
{
    hud.resize(1280, 720);
    hud.announce(5, "abcdefghij");
    // 18 pixels are 12 design units vertically: 480 - 12 - 10.
    EXPECT_EQ(458, hud.positionedMessageText->designY);
    int penY = hud.positionedMessageText->y;
    EXPECT_LE(penY + 18, 720 - 10);
    // 100 pixels are 50 design units across: centred at 295, pixel 590.
    EXPECT_EQ(590, hud.positionedMessageText->x);
}

TEST_F(GameHudTest, LongTextsOnTheRightStayInsideASmallWindow)
{
    // The recording fonts measure 10 pixels a character.
    hud.weaponNameText->setText("Rocket Launcher");   // 150 pixels
    hud.messageText->setText("Picked up Rockets");    // 170 pixels
    hud.messageText->visible = true;

    hud.resize(640, 480);
    hud.draw(&renderer, 0.0f);
    EXPECT_EQ(640 - 10 - 150, hud.weaponNameText->x);
    EXPECT_EQ(640 - 10 - 170, hud.messageText->x);

    // Where there is room the design place holds, and a shorter text goes back to it.
    hud.resize(1024, 768);
    hud.draw(&renderer, 0.0f);
    EXPECT_EQ(806, hud.weaponNameText->x);
    hud.resize(640, 480);
    hud.weaponNameText->setText("Pistol");
    hud.draw(&renderer, 0.0f);
    EXPECT_EQ(504, hud.weaponNameText->x);
}

// Fonts keep their pixel size while the lines move closer together: in the smallest window
// the 18 and 14 pixel texts collided and ran off its edges.
TEST_F(GameHudTest, ASmallWindowTakesSmallerFontsAndKeepsTextsWhole)
{
    struct Case {
        int w, h;
        int status, weapon; // font sizes of the health and weapon-name texts
    };
    const Case cases[] = {
        {320, 240, 12, 12}, {480, 360, 12, 12}, {560, 420, 12, 14}, {640, 240, 12, 12},
        {640, 480, 14, 18}, {1280, 960, 14, 18}, {1920, 480, 14, 18},
    };
    for (const Case& c : cases) {
        hud.resize(c.w, c.h);
        EXPECT_EQ(c.status, hud.healthText->fontSize) << c.w << "x" << c.h;
        EXPECT_EQ(c.weapon, hud.weaponNameText->fontSize) << c.w << "x" << c.h;
        EXPECT_EQ(c.weapon, hud.ammoText->fontSize) << c.w << "x" << c.h;
        EXPECT_EQ(c.weapon, hud.upgradeTitle->fontSize) << c.w << "x" << c.h;
        EXPECT_EQ(c.status, hud.upgradeLevelItems[11]->fontSize) << c.w << "x" << c.h;
    }

    // The recording fonts measure 10 pixels a character.
    hud.resize(320, 240);
    hud.ammoText->setText("99999");                  // 50 pixels from 288
    hud.announce(8, "Upgraded to Level 9 : Swarm!"); // 280 pixels of a 320 pixel window
    hud.draw(&renderer, 0.0f);
    EXPECT_EQ(320 - 10 - 50, hud.ammoText->x);
    EXPECT_EQ(12, hud.positionedMessageText->fontSize);
    EXPECT_GE(hud.positionedMessageText->x, 0);
    EXPECT_LE(hud.positionedMessageText->x + 280, 320 - 10);
    hud.announce(8, std::string(40, 'w')); // wider than the window: from its left edge
    hud.draw(&renderer, 0.0f);
    EXPECT_EQ(0, hud.positionedMessageText->x);

    // Back at the design size every text has its own font and place again.
    hud.resize(640, 480);
    hud.ammoText->setText("23");
    hud.draw(&renderer, 0.0f);
    EXPECT_EQ(576, hud.ammoText->x);
    EXPECT_EQ(18, hud.positionedMessageText->fontSize);
}

TEST_F(GameHudTest, TheWeaponBarShowsTwoSecondsAfterEachSwitch)
{
    setNow(2000);
    hud.showWeaponName(3);
    for (ImageHudItem* icon : hud.weaponIcons)
        EXPECT_TRUE(icon->visible);
    EXPECT_TRUE(hud.weaponMarker->visible);
    EXPECT_TRUE(hud.weaponBarNameText->visible);
    // The marker frames slot 3's icon (design x 218) by 4 units on each side.
    EXPECT_EQ(callText("at", 214, 476), callText("at", hud.weaponMarker->x, hud.weaponMarker->y));
    EXPECT_EQ(hud.weaponIcons[2]->designX - 4, hud.weaponMarker->x);
    EXPECT_EQ("Plasma Gun", hud.weaponBarNameText->text);
    // 10 characters, 100 pixels: centred at 320.
    EXPECT_EQ(callText("at", 270, 444), callText("at", hud.weaponBarNameText->x, hud.weaponBarNameText->y));

    setNow(3500);
    hud.update(0.025f);
    EXPECT_TRUE(hud.weaponMarker->visible);
    hud.showWeaponName(10);
    EXPECT_EQ(150 + 340 - 38, hud.weaponMarker->x);
    EXPECT_EQ("Swarm", hud.weaponBarNameText->text);
    EXPECT_EQ(320 - 25, hud.weaponBarNameText->x);
    setNow(5400);
    hud.update(0.025f);
    EXPECT_TRUE(hud.weaponMarker->visible);
    EXPECT_TRUE(hud.weaponIcons[9]->visible);
    setNow(5500);
    hud.update(0.025f);
    EXPECT_FALSE(hud.weaponMarker->visible);
    EXPECT_FALSE(hud.weaponBarNameText->visible);
    for (ImageHudItem* icon : hud.weaponIcons)
        EXPECT_FALSE(icon->visible);

    // A window resize while the bar is up keeps the marker over its slot.
    hud.showWeaponName(1);
    hud.resize(1280, 960);
    EXPECT_EQ(callText("at", 2 * 146, 2 * 476), callText("at", hud.weaponMarker->x, hud.weaponMarker->y));
    EXPECT_EQ(2 * (320 - 70), hud.weaponBarNameText->x); // "Grappling Hook", 140 pixels
    EXPECT_EQ(2 * 444, hud.weaponBarNameText->y);

    // A slot the tables do not hold.
    hud.showWeaponName(0);
    EXPECT_EQ("invalid", hud.weaponBarNameText->text);
}

TEST_F(GameHudTest, TheUpgradeScreenShowsLevelCashAndCaptions)
{
    player.properties.cash = 120;
    player.properties.currentLevel = 3;
    hud.setUpgradeScreenVisible(true);
    EXPECT_TRUE(hud.upgradeScreenShown);
    for (HudItem* item : std::vector<HudItem*>{hud.upgradeBackground, hud.upgradeTitle, hud.currentLevelText,
                                                hud.currentCashText, hud.cashToNextText})
        EXPECT_TRUE(item->visible);
    EXPECT_EQ("Current Level : 3", hud.currentLevelText->text);
    EXPECT_EQ("Current Cash : 120", hud.currentCashText->text);
    EXPECT_EQ("Cash Until Next Level : 30", hud.cashToNextText->text);
    for (int level = 1; level <= 12; ++level) {
        SCOPED_TRACE(level);
        EXPECT_TRUE(hud.upgradeLevelItems[level - 1]->visible);
        EXPECT_EQ(player.properties.getLevelCaption(level), hud.upgradeLevelItems[level - 1]->text);
    }
    EXPECT_EQ("Level 1 - Max Health 150", hud.upgradeLevelItems[0]->text);
    EXPECT_EQ("Level 12 - Swarm Upgraded", hud.upgradeLevelItems[11]->text);

    // Drawn: white up to the current level, grey above it, over the background.
    std::vector<std::string> calls = drawCalls(0.02f);
    EXPECT_EQ("rgba 255 255 255 255", colourText(hud.upgradeLevelItems[2]->colour));
    EXPECT_EQ("rgba 100 100 100 255", colourText(hud.upgradeLevelItems[3]->colour));
    EXPECT_EQ("rgba 100 100 100 255", colourText(hud.upgradeLevelItems[11]->colour));
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(),
                                     "image 180 415 0 280 350 data/images/techbase.png alpha clamp"));
    std::vector<std::string>& text = renderer.fonts.calls;
    EXPECT_NE(text.end(), std::find(text.begin(), text.end(), "text 200 302 Level 1 - Max Health 150"));
    EXPECT_NE(text.end(), std::find(text.begin(), text.end(), "text 200 392 Upgrades"));

    // Shown again while shown: the lines are refreshed, the captions are not fetched.
    hud.upgradeLevelItems[0]->setText("kept");
    player.properties.cash = 400;
    player.properties.currentLevel = 12;
    hud.setUpgradeScreenVisible(true);
    EXPECT_EQ("kept", hud.upgradeLevelItems[0]->text);
    EXPECT_EQ("Current Cash : 400", hud.currentCashText->text);
    EXPECT_EQ("Cash Until Next Level : 0", hud.cashToNextText->text);
    drawCalls(0.02f);
    EXPECT_EQ("rgba 255 255 255 255", colourText(hud.upgradeLevelItems[11]->colour));

    // Hidden, then shown: fetched again.
    hud.setUpgradeScreenVisible(false);
    EXPECT_FALSE(hud.upgradeScreenShown);
    for (HudItem* item : std::vector<HudItem*>{hud.upgradeBackground, hud.upgradeTitle, hud.currentLevelText,
                                                hud.upgradeLevelItems[0], hud.upgradeLevelItems[11]})
        EXPECT_FALSE(item->visible);
    EXPECT_EQ("Current Cash : 400", hud.currentCashText->text);
    hud.setUpgradeScreenVisible(true);
    EXPECT_EQ("Level 1 - Max Health 150", hud.upgradeLevelItems[0]->text);
}

namespace {

// The alphas of the red pulse over n frames of dt, or an empty list when nothing was drawn.
std::vector<int> pulseAlphas(GameHUD& hud, HudRecordingRenderer& renderer, int frames, float dt)
{
    std::vector<int> alphas;
    for (int i = 0; i < frames; ++i) {
        renderer.clear();
        hud.draw(&renderer, dt);
        const std::vector<std::string>& calls = renderer.calls;
        auto image = std::find(calls.begin(), calls.end(),
                               "image 0 480 0 640 480 data/particles/cloud.png additive clamp");
        if (image == calls.end())
            continue;
        // colour4ub 255 0 0 a, begin2D, the picture.
        EXPECT_GE(image - calls.begin(), 2);
        const std::string& colour = *(image - 2);
        EXPECT_EQ(0u, colour.find("colour4ub 255 0 0 "));
        EXPECT_EQ("begin2D", *(image - 1));
        EXPECT_EQ("end2D", *(image + 1));
        alphas.push_back(std::atoi(colour.c_str() + 18));
    }
    return alphas;
}

} // namespace

TEST_F(GameHudTest, LowHealthPulsesSlowlyThenFastAndNotAtAll)
{
    player.health = 55;
    std::vector<int> slow = pulseAlphas(hud, renderer, 200, 0.02f);
    ASSERT_EQ(200u, slow.size());
    EXPECT_EQ(30, *std::min_element(slow.begin(), slow.end()));
    EXPECT_EQ(90, *std::max_element(slow.begin(), slow.end()));

    player.health = 35;
    std::vector<int> fast = pulseAlphas(hud, renderer, 200, 0.02f);
    ASSERT_EQ(200u, fast.size());
    EXPECT_EQ(50, *std::min_element(fast.begin(), fast.end()));
    EXPECT_EQ(150, *std::max_element(fast.begin(), fast.end()));

    // Back to the slow pulse while the fast one is bright and falling: never above its 90.
    while (hud.lowHealthCycler.getCurrent() < 140 || hud.lowHealthCycler.rising)
        pulseAlphas(hud, renderer, 1, 0.005f);
    player.health = 50;
    std::vector<int> back = pulseAlphas(hud, renderer, 50, 0.02f);
    EXPECT_LE(*std::max_element(back.begin(), back.end()), 90);

    // The pulse lies under the HUD items: drawn before the items' 2-D pass.
    renderer.clear();
    hud.draw(&renderer, 0.02f);
    auto image = std::find_if(renderer.calls.begin(), renderer.calls.end(),
                              [](const std::string& c) { return c.find("cloud.png") != std::string::npos; });
    auto health = std::find(renderer.calls.begin(), renderer.calls.end(),
                            "image 19 462 0 16 16 data/images/health.png alpha repeat");
    ASSERT_NE(renderer.calls.end(), image);
    ASSERT_NE(renderer.calls.end(), health);
    EXPECT_LT(image, health);

    struct Off {
        const char* why;
        int health;
        bool dying;
        const char* flash;
    };
    const Off offCases[] = {
        {"health 56", 56, false, "1"}, {"dying", 20, true, "1"}, {"lowhealthflash 0", 20, false, "0"},
        {"lowhealthflash empty", 20, false, ""},
    };
    for (const Off& c : offCases) {
        SCOPED_TRACE(c.why);
        player.health = c.health;
        player.dying = c.dying;
        getGameVar("lowhealthflash")->setValue(c.flash);
        EXPECT_TRUE(pulseAlphas(hud, renderer, 5, 0.02f).empty());
    }
    getGameVar("lowhealthflash")->setValue("1");
}

// The real renderer, fonts and shipped HUD pictures in a window: what a player sees with
// low health, quad damage, a message, an announcement and the weapon bar up.
class GameHudWindowTest : public ::testing::Test {
protected:
    GameHudWindowTest() : cwd(dir.path()) {}

    void SetUp() override
    {
        copyGameDir(dir.path());
        initWeaponMappings();
        window.reset(new RenderWindow(640, 480));
        ASSERT_TRUE(window->ok()) << "no window on DISPLAY (run under Xvfb): " << window->error();
        fonts = new ImageFontRenderer();
        window->renderer().setFontRenderer(fonts);
        fonts->setRenderer(&window->renderer());
        ASSERT_TRUE(fonts->init());
        singleton = GameplaySingleton::instance();
        singleton->clock.start = 0;
        singleton->clock.now = 20000;
    }

    void TearDown() override { GameplaySingleton::destroy(); }

    int countNear(int x, int y, int w, int h, int r, int g, int b, int tolerance)
    {
        int n = 0;
        for (Rgba px : window->readPixels(x, y, w, h))
            if (colourNear(px, r, g, b, tolerance))
                ++n;
        return n;
    }

    TempDir dir;
    ScopedWorkingDir cwd;
    std::unique_ptr<RenderWindow> window;
    ImageFontRenderer* fonts = nullptr; // owned by the renderer
    GameplaySingleton* singleton = nullptr;
};

TEST_F(GameHudWindowTest, TheHudDrawnInARealWindow)
{
    ScopedGameVar flash("lowhealthflash", "1");
    Renderer& r = window->renderer();
    Player player;
    player.health = 42;
    player.armour = 75;
    player.hasquad = true;
    player.quadtime = 20000 + 12400;
    player.inventory.owned.clear();
    player.inventory.owned[1] = 1;
    player.inventory.owned[2] = 1;
    player.inventory.owned[7] = 1;
    player.inventory.owned[10] = 1;
    player.inventory.ammo[6] = 23;
    player.inventory.activeSlot = 7;

    GameHUD hud;
    hud.measureFonts = fonts;
    hud.createItems();
    hud.resize(640, 480);
    hud.player = &player;
    hud.update(0.025f);
    hud.showMessage("Picked up Rockets");
    hud.announce(8, "Checkpoint: 12.5");
    hud.showWeaponName(7);
    hud.update(0.025f);

    window->begin2DPicture();
    r.enableTexturing(false);
    r.enableBlend(false);
    r.colour4ub(30, 30, 60, 255);
    r.drawTexturedQuad(0, 480, 0, 640, 480);
    hud.draw(&r, 0.3f);

    // The health icon (design (19, 462), 16 x 16): the red cross at its centre.
    Rgba cross = window->pixel(27, 454);
    EXPECT_GT(cross.r, 150) << describe(cross);
    EXPECT_LT(cross.g, 90) << describe(cross);
    // Texts: the health number white, the announcement in the middle.
    EXPECT_GT(countNear(38, 446, 30, 18, 255, 255, 255, 40), 10);
    EXPECT_GT(countNear(240, 228, 160, 22, 255, 255, 255, 40), 20);
    // The selection marker over slot 7 (design x 354..394, top 476): its white-and-gold frame.
    EXPECT_GT(countNear(352, 449, 44, 30, 255, 255, 255, 60) + countNear(352, 449, 44, 30, 255, 220, 80, 60), 20);
    // The red pulse tints the empty middle of the screen; the background stays blue at the edge.
    Rgba middle = window->pixel(320, 150);
    EXPECT_GT(middle.r, 30 + 10) << describe(middle);

    std::string shot = dir.file("gamehud.png");
    ASSERT_TRUE(window->saveScreenshot(shot));
    int w = 0, h = 0;
    std::vector<Rgba> pixels;
    ASSERT_TRUE(readTestImage(shot, w, h, pixels));
    EXPECT_EQ(640, w);
    EXPECT_EQ(480, h);
    if (const char* keep = std::getenv("BX_KEEP_SCREENSHOTS"))
        window->saveScreenshot(std::string(keep) + "/gamehud.png");

    // The upgrade screen over the same HUD, at level 3 with 120 cash, health back up.
    player.health = 100;
    player.properties.cash = 120;
    player.properties.currentLevel = 3;
    hud.clearMessageTimers();
    hud.update(0.025f);
    hud.setUpgradeScreenVisible(true);
    window->begin2DPicture();
    r.enableTexturing(false);
    r.enableBlend(false);
    r.colour4ub(0, 0, 0, 255);
    r.drawTexturedQuad(0, 480, 0, 640, 480);
    hud.draw(&r, 0.3f);

    // The background, design (180, 415) 280 x 350: tinted metal, blue above red and green.
    Rgba plate = window->pixel(190, 100);
    EXPECT_GT(plate.b, plate.r + 10) << describe(plate);
    EXPECT_GT(plate.b, 40) << describe(plate);
    EXPECT_TRUE(colourNear(window->pixel(175, 100), 0, 0, 0, 3)) << describe(window->pixel(175, 100));
    // Level 3's caption (pen at (200, 262)) white, level 4's (242) grey.
    EXPECT_GT(countNear(200, 260, 180, 14, 255, 255, 255, 30), 15);
    EXPECT_EQ(0, countNear(200, 240, 180, 14, 255, 255, 255, 30));
    EXPECT_GT(countNear(200, 240, 180, 14, 100, 100, 100, 25), 15);
    if (const char* keep = std::getenv("BX_KEEP_SCREENSHOTS"))
        window->saveScreenshot(std::string(keep) + "/gamehud_upgrades.png");
}

namespace {

// Every picture the HUD names: its items' images, the glow companions of the glowing ones,
// and the icon of every weapon the tables know (the current-weapon image follows the slot).
std::vector<std::string> hudImagePaths()
{
    initWeaponMappings();
    GameHUD hud;
    hud.createItems();
    std::vector<std::string> paths;
    auto add = [&](const std::string& p) {
        if (std::find(paths.begin(), paths.end(), p) == paths.end())
            paths.push_back(p);
    };
    for (HudItem* item : hud.items)
        if (auto* image = dynamic_cast<ImageHudItem*>(item)) {
            add(image->imagePath);
            if (image->glow)
                add(image->glowImagePath);
        }
    for (int id = 1; id <= 11; ++id) {
        add("data/images/" + getWeaponIconName(id) + ".png");
        add("data/images/" + getWeaponIconName(id) + "_glow.png");
    }
    add("data/particles/cloud.png");
    return paths;
}

} // namespace

TEST(GameHudImages, EveryPictureTheHudNamesIsShippedAndLoadsThroughDevIL)
{
    std::vector<std::string> paths = hudImagePaths();
    EXPECT_EQ(1u, std::count(paths.begin(), paths.end(), "data/images/magneticgun_glow.png"));
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        int w = 0, h = 0;
        std::vector<Rgba> pixels;
        ASSERT_TRUE(readTestImage(std::string(BX_GAME_DIR) + "/" + path, w, h, pixels));
        // Power-of-two sides: the texture loader rescales others.
        EXPECT_GT(w, 0);
        EXPECT_EQ(0, w & (w - 1)) << w;
        EXPECT_EQ(0, h & (h - 1)) << h;
        // Something drawn: solid in a picture, a soft haze in a glow.
        bool glow = path.find("_glow") != std::string::npos || path.find("cloud") != std::string::npos;
        int most = 0;
        for (const Rgba& px : pixels)
            most = std::max(most, static_cast<int>(px.a));
        EXPECT_GT(most, glow ? 60 : 200);
    }
    // Icons leave their corners clear so they sit on the world.
    for (const char* icon : {"health", "armour", "swarmtimer", "quad", "invincibility", "racetimer", "pistol"}) {
        SCOPED_TRACE(icon);
        int w = 0, h = 0;
        std::vector<Rgba> pixels;
        ASSERT_TRUE(readTestImage(std::string(BX_GAME_DIR) + "/data/images/" + icon + ".png", w, h, pixels));
        EXPECT_EQ(0, pixels[0].a);
        EXPECT_EQ(0, pixels[pixels.size() - 1].a);
    }
}

// The committed HUD pictures are what the generator writes.
TEST(GameHudImages, CommittedPicturesAreWhatTheGeneratorWrites)
{
    TempDir out;
    const std::string command = "/usr/bin/python3 '" + std::string(BX_SOURCE_DIR) + "/tools/make_hud_images.py' --out '" +
                                out.path() + "' > '" + out.file("log.txt") + "' 2>&1";
    ASSERT_EQ(0, std::system(command.c_str())) << readFile(out.file("log.txt"));
    int compared = 0;
    for (const std::string& path : hudImagePaths()) {
        if (path.rfind("data/images/", 0) != 0 || path == "data/images/techbase.png")
            continue; // the particle picture and the menu background come from other generators
        std::string name = path.substr(std::string("data/images/").size());
        SCOPED_TRACE(name);
        ASSERT_TRUE(fileExists(out.file(name)));
        EXPECT_TRUE(readFile(out.file(name)) == readFile(std::string(BX_GAME_DIR) + "/" + path))
            << name << " differs from the generator's output";
        ++compared;
    }
    EXPECT_EQ(6 + 22 + 2, compared);
}
