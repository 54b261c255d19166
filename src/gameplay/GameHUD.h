#pragma once
#include <list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/util/ColourCycler.h"
#include "presentation/hud/Hud.h"

class FontRenderer;
class GameVar;
class IRenderer;
class ImageHudItem;
class Player;
class TextHudItem;
class UpgradeLevelText;

// The in-game heads-up display: status texts and icons, the weapon panel and bar, timed
// messages, the low-health pulse and the upgrade screen. Design screen 640 x 480, y upwards.
// The Hud owns every item; the pointers below are references into its list.
class GameHUD : public Hud {
public:
    static constexpr int numWeaponSlots = 10;
    static constexpr int numUpgradeLevels = 12;
    // How long each kind of message stays, in game-clock milliseconds.
    static constexpr float messageDuration = 2000.0f;
    static constexpr float announceDuration = 5000.0f;
    static constexpr float weaponBarDuration = 2000.0f;

    GameHUD();
    ~GameHUD() override;

    void draw(IRenderer* renderer, float dt) override;
    void update(float dt) override;
    // Lays out the upgrade screen; nothing until it exists.
    void onResize(int w, int h) override;

    virtual void createItems();
    virtual void createWeaponBar();
    virtual void dimUnavailableWeapons(float dt);
    // The next update hides the weapon bar and both messages.
    virtual void clearMessageTimers();
    virtual void showMessage(const std::string& text);
    virtual void showWeaponName(int slot);
    virtual void setWeaponBarVisible(bool shown);
    // White, clamped, glow of 1 layer with alpha step 150, hidden; appended to the HUD.
    virtual void addImageItem(ImageHudItem* item, int x, int y, int w, int h, const std::string& name);
    virtual void showMessageAt(int x, int y, const std::string& text);
    // Anchors 0-8 go round the screen from bottom-left, 8 is the centre; others give (10, 10).
    virtual void announce(int position, const std::string& text);
    virtual void setUpgradeScreenVisible(bool shown);
    virtual void colourUpgradeTexts(IRenderer* renderer, float dt);
    virtual void drawLowHealthFlash(IRenderer* renderer, float dt);
    virtual void createUpgradeScreen();
    virtual void refreshUpgradeScreen(bool shown);

    // Status items.
    ImageHudItem* healthIcon;
    TextHudItem* healthText;
    ImageHudItem* armourIcon;
    TextHudItem* armourText;
    ImageHudItem* quadIcon;
    TextHudItem* quadText;
    ImageHudItem* invincIcon;
    TextHudItem* invincText;
    ImageHudItem* raceIcon;
    TextHudItem* raceText;
    ImageHudItem* swarmTimerIcon;
    TextHudItem* swarmTimerText;

    // Weapon panel.
    ImageHudItem* currentWeaponIcon;
    TextHudItem* weaponNameText;
    TextHudItem* ammoText;
    TextHudItem* messageText;
    TextHudItem* positionedMessageText;

    // Weapon bar; weaponIcons[i] is slot i + 1.
    ImageHudItem* weaponIcons[numWeaponSlots];
    ImageHudItem* weaponMarker;
    TextHudItem* weaponBarNameText;

    // Upgrade screen; upgradeLevelItems[i] is level i + 1.
    TextHudItem* upgradeTitle;
    ImageHudItem* upgradeBackground;
    TextHudItem* currentLevelText;
    TextHudItem* currentCashText;
    TextHudItem* cashToNextText;
    UpgradeLevelText* upgradeLevelItems[numUpgradeLevels];
    std::list<UpgradeLevelText*> upgradeTexts;

    // Not owned; set by the game rules before every update.
    Player* player;
    // Not owned. Measures texts for layout and announcements; null uses the Game's renderer's.
    FontRenderer* measureFonts;

    std::ostringstream textBuilder;

    float weaponBarHideTime;
    float messageHideTime;
    float positionedMessageHideTime;
    int weaponBarX;
    int weaponBarY;
    bool upgradeScreenShown;
    ColourCycler lowHealthCycler;
    GameVar* lowHealthFlashVar;

protected:
    // The number as the text builder writes it.
    std::string numberText(int n);
    FontRenderer* fontsForMeasuring();
    // Pixels in "vera" of that size.
    float textWidthIn(int size, const std::string& text);
    // Long weapon names, counts and messages would run off the right edge of small windows;
    // such a text moves left just enough to stay whole.
    void keepInsideRightEdge(TextHudItem* item);
    float textHeightIn(int size, const std::string& text);
    // Design positions of the upgrade screen from the font heights.
    void layoutUpgradeScreen();
    // Fonts keep their pixel size, so in a window smaller than the design the lines, pushed
    // closer together, overlap and run off its edges; there each text takes the largest HUD
    // font no bigger than its own size scaled down with the window.
    int fittingFontSize(int designSize) const;
    void fitFontsToWindow();
    // Every text item with the font size it was made with.
    std::vector<std::pair<TextHudItem*, int>> designFontSizes;
};
