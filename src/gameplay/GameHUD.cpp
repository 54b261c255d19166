/*
 * Lays out the in-game display once in 640 by 480 design units, then refills it from the player,
 * the weapons, the race timer and the game clock. createItems has to come first: until then
 * update, the messages and the upgrade screen do nothing. Timed items share one scheme: showing
 * one stores the game time at which it ends, and update hides it once that time is reached. A
 * resize picks font sizes first and then lays out the upgrade screen from the measured heights.
 * draw puts the red low-health flash down before the items and pulls long texts back inside the
 * window.
 */
#include "gameplay/GameHUD.h"

#include <algorithm>

#include <cmath>

#include "core/app/Game.h"
#include "core/console/GameVar.h"
#include "core/util/Bounds.h"
#include "gameplay/DefaultGameplay.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Inventory.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerProperties.h"
#include "gameplay/UpgradeLevelText.h"
#include "gameplay/weapons/FireableWeapon.h"
#include "gameplay/weapons/WeaponMappings.h"
#include "presentation/hud/ImageHudItem.h"
#include "presentation/hud/TextHudItem.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/IRenderer.h"
#include "presentation/render/ImageFontRenderer.h"

namespace {

const char* const imageDir = "data/images/";
const char* const imageExt = ".png";
const char* const hudFont = "vera";
const char* const lowHealthImage = "data/particles/cloud.png";

// Toward zero; not-a-number and out-of-range values (a timer never set, say) give 0 or the
// nearest representable count instead of undefined behaviour.
long long truncated(double value)
{
    // Comparisons with not-a-number are false, so without this test it would pass both range
    // checks and reach the cast.
    if (std::isnan(value))
        return 0;
    if (value > 1e15)
        return 1000000000000000LL;
    if (value < -1e15)
        return -1000000000000000LL;
    return static_cast<long long>(value);
}

// The item is not part of the display until the caller gives it to addItem, which also settles who
// deletes it.
ImageHudItem* newImage(int x, int y, int w, int h, const std::string& name, bool shown)
{
    ImageHudItem* item = new ImageHudItem();
    item->setColour(255, 255, 255, 255);
    item->setPosition(x, y);
    item->setSize(w, h);
    item->setImage(imageDir + name, imageExt);
    item->visible = shown;
    return item;
}

TextHudItem* newText(int x, int y, int size, bool shadow, int r, int g, int b, const std::string& text,
                     bool shown)
{
    TextHudItem* item = new TextHudItem();
    item->setFont(hudFont, size);
    item->shadow = shadow;
    item->setColour(r, g, b, 255);
    item->setPosition(x, y);
    item->setText(text);
    item->visible = shown;
    return item;
}

} // namespace

// The null items matter: createItems takes a null healthIcon as the sign that nothing has been
// built yet, and the other methods test their own items the same way.
GameHUD::GameHUD()
    : healthIcon(nullptr), healthText(nullptr), armourIcon(nullptr), armourText(nullptr), quadIcon(nullptr),
      quadText(nullptr), invincIcon(nullptr), invincText(nullptr), raceIcon(nullptr), raceText(nullptr),
      swarmTimerIcon(nullptr), swarmTimerText(nullptr), currentWeaponIcon(nullptr), weaponNameText(nullptr),
      ammoText(nullptr), messageText(nullptr), positionedMessageText(nullptr), weaponMarker(nullptr),
      weaponBarNameText(nullptr), upgradeTitle(nullptr), upgradeBackground(nullptr), currentLevelText(nullptr),
      currentCashText(nullptr), cashToNextText(nullptr), player(nullptr), measureFonts(nullptr),
      weaponBarHideTime(0), messageHideTime(0), positionedMessageHideTime(0), weaponBarX(150), weaponBarY(472),
      upgradeScreenShown(false), lowHealthFlashVar(nullptr)
{
    designWidth = 640;
    designHeight = 480;
    // Taken by reference, so the null goes into the array slot and not into a copy of the pointer.
    for (ImageHudItem*& icon : weaponIcons)
        icon = nullptr;
    for (UpgradeLevelText*& text : upgradeLevelItems)
        text = nullptr;
    lowHealthCycler.setCurrent(100);
    lowHealthCycler.setRising(true);
    lowHealthCycler.setSpeed(150);
    lowHealthCycler.setMin(50);
    lowHealthCycler.setMax(150);
}

// The items belong to the Hud base, which deletes them.
GameHUD::~GameHUD() {}

std::string GameHUD::numberText(int n)
{
    // The stream is reused: str("") empties its text, and clear() resets its error flags, which
    // str does not do.
    textBuilder.str("");
    textBuilder.clear();
    textBuilder << n;
    return textBuilder.str();
}

FontRenderer* GameHUD::fontsForMeasuring()
{
    // A font renderer set here takes precedence; otherwise it comes from the game's renderer, and
    // null means that nothing can be measured yet.
    if (measureFonts)
        return measureFonts;
    Game* game = gameplayGame();
    IRenderer* renderer = game ? game->getRenderer() : nullptr;
    return renderer ? renderer->fontRenderer() : nullptr;
}

float GameHUD::textWidthIn(int size, const std::string& text)
{
    FontRenderer* fonts = fontsForMeasuring();
    // Without fonts the width counts as 0, so a text that should be centred starts at the centre
    // instead.
    if (!fonts)
        return 0;
    // Measuring changes the renderer's current font, so code that draws afterwards has to select
    // its own.
    fonts->selectFont(hudFont, size);
    return fonts->textWidth(text);
}

float GameHUD::textHeightIn(int size, const std::string& text)
{
    FontRenderer* fonts = fontsForMeasuring();
    if (!fonts)
        return static_cast<float>(size);
    fonts->selectFont(hudFont, size);
    // The rules lay the HUD out before the bitmap fonts are loaded at start-up; a font's
    // height is its size, so that is the answer until it is there.
    if (ImageFontRenderer* images = dynamic_cast<ImageFontRenderer*>(fonts)) {
        Font* current = images->currentFont();
        // Whether the selection worked is judged by the font that is current afterwards: none, or
        // one of another size or name, means that the wanted font is not there.
        if (!current || current->size != size || current->name != hudFont)
            return static_cast<float>(size);
    }
    return fonts->textHeight(text);
}

void GameHUD::createItems()
{
    // The items exist once; a second call would draw every one of them twice.
    if (healthIcon)
        return;
    lowHealthFlashVar = getGameVar("lowhealthflash");

    // The figures given to the texts here are only starting values; update replaces them with the
    // player's.
    addItem(healthIcon = newImage(19, 462, 16, 16, "health", true));
    addItem(healthText = newText(39, 450, 14, true, 255, 255, 255, "150", true));
    addItem(armourIcon = newImage(19, 442, 16, 16, "armour", true));
    addItem(armourText = newText(39, 430, 14, true, 255, 0, 0, "150", true));
    addItem(swarmTimerIcon = newImage(19, 418, 16, 16, "swarmtimer", true));
    addItem(swarmTimerText = newText(39, 406, 14, true, 255, 0, 0, "0", true));
    addItem(quadIcon = newImage(19, 398, 16, 16, "quad", false));
    addItem(quadText = newText(39, 386, 14, true, 255, 0, 0, "0", false));
    addItem(invincIcon = newImage(19, 378, 16, 16, "invincibility", false));
    addItem(invincText = newText(39, 366, 14, true, 255, 0, 0, "0", false));
    addItem(raceIcon = newImage(19, 358, 16, 16, "racetimer", false));
    addItem(raceText = newText(39, 346, 14, true, 255, 0, 0, "0", false));

    currentWeaponIcon = newImage(504, 462, 64, 32, "rocketlauncher", true);
    currentWeaponIcon->glow = true;
    currentWeaponIcon->glowLayers = 2;
    currentWeaponIcon->glowAlphaStep = 150;
    addItem(currentWeaponIcon);
    addItem(weaponNameText = newText(504, 418, 18, true, 255, 0, 0, "rocket launcher", true));
    addItem(ammoText = newText(576, 438, 18, true, 255, 0, 0, "23", true));
    addItem(messageText = newText(504, 394, 18, true, 255, 0, 0, "", false));
    addItem(positionedMessageText = newText(0, 0, 18, true, 255, 0, 0, "", false));

    // Both builders have to run before the font sizes are recorded below, or their texts would
    // keep their size in a small window.
    createWeaponBar();
    createUpgradeScreen();

    // These are the design sizes, recorded once. Each later fit starts from them and not from the
    // current size, so a text that shrank in a small window returns to full size in a large one.
    designFontSizes.clear();
    for (HudItem* item : items)
        if (TextHudItem* text = dynamic_cast<TextHudItem*>(item))
            designFontSizes.emplace_back(text, text->fontSize);
}

void GameHUD::createWeaponBar()
{
    weaponBarX = 150;
    weaponBarY = 472;
    // Slots count from 1 and the array from 0. The icons are 32 wide and 34 apart: slot 1 stands
    // at x 150, slot 3 at 218.
    for (int slot = 1; slot <= numWeaponSlots; ++slot) {
        weaponIcons[slot - 1] = new ImageHudItem();
        addImageItem(weaponIcons[slot - 1], weaponBarX + 34 * (slot - 1), weaponBarY, 32, 16,
                     imageDir + getWeaponIconName(slot));
    }
    weaponMarker = newImage(0, 0, 40, 24, "weaponselected", false);
    weaponMarker->clamp = true;
    weaponMarker->glow = true;
    weaponMarker->glowLayers = 1;
    weaponMarker->glowAlphaStep = 150;
    addItem(weaponMarker);
    addItem(weaponBarNameText = newText(100, 444, 18, true, 255, 0, 0, "", false));
}

// Unlike newImage, this takes the name with its directory already in front.
void GameHUD::addImageItem(ImageHudItem* item, int x, int y, int w, int h, const std::string& name)
{
    if (!item)
        return;
    item->setColour(255, 255, 255, 255);
    item->setPosition(x, y);
    item->setSize(w, h);
    item->clamp = true;
    item->additive = false;
    item->glow = true;
    item->glowLayers = 1;
    item->glowAlphaStep = 150;
    item->setImage(name, imageExt);
    item->visible = false;
    addItem(item);
}

void GameHUD::createUpgradeScreen()
{
    upgradeBackground = newImage(180, 415, 280, 350, "techbase", false);
    upgradeBackground->setColour(50, 50, 100, 255);
    upgradeBackground->clamp = true;
    addItem(upgradeBackground);
    addItem(upgradeTitle = newText(200, 392, 18, false, 255, 255, 255, "Upgrades", false));
    addItem(currentLevelText = newText(200, 369, 14, false, 255, 255, 255, "Current Level : 1", false));
    addItem(currentCashText = newText(200, 350, 14, false, 255, 255, 255, "Current Cash : ", false));
    addItem(cashToNextText = newText(200, 331, 14, false, 255, 255, 255, "Cash Until Next Level : ", false));
    // upgradeTexts and upgradeLevelItems hold the same pointers; neither owns them.
    upgradeTexts.clear();
    for (int level = 1; level <= numUpgradeLevels; ++level) {
        UpgradeLevelText* text = new UpgradeLevelText(level);
        text->setFont(hudFont, 14);
        // A provisional place, 20 units lower for each level; the layout call at the end sets the
        // real one.
        text->setPosition(200, 302 - 20 * (level - 1));
        text->visible = false;
        upgradeLevelItems[level - 1] = text;
        addItem(text);
        upgradeTexts.push_back(text);
    }
    // Design positions from the font heights; the next resize turns them into pixels.
    layoutUpgradeScreen();
}

void GameHUD::onResize(int w, int h)
{
    // The fonts go first because the layout measures heights with the sizes chosen here. Both
    // steps read the stored window size, not the arguments.
    fitFontsToWindow();
    layoutUpgradeScreen();
}

int GameHUD::fittingFontSize(int designSize) const
{
    if (windowWidth <= 0 || windowHeight <= 0)
        return designSize;
    // The tighter axis decides, so a text that fits the width of a window is not left too tall for
    // it.
    const float scale = std::min(static_cast<float>(windowWidth) / designWidth,
                                 static_cast<float>(windowHeight) / designHeight);
    // Texts are only made smaller: a window larger than the design keeps the design size.
    if (scale >= 1.0f)
        return designSize;
    // The sizes of "vera" the font renderer loads, smallest first.
    const int sizes[] = {12, 14, 18};
    // At 600 by 450 the scale is 0.9375: size 18 becomes 16.875 and gets 14, size 14 becomes
    // 13.125 and gets 12. Below that 12 is the floor, even where the scaled size is smaller.
    int best = sizes[0];
    for (int size : sizes)
        if (size <= designSize && size <= designSize * scale)
            best = size;
    return best;
}

void GameHUD::fitFontsToWindow()
{
    for (auto& entry : designFontSizes)
        entry.first->setFont(hudFont, fittingFontSize(entry.second));
}

void GameHUD::layoutUpgradeScreen()
{
    if (!upgradeTitle)
        return;
    upgradeBackground->setPosition(180, 415);
    auto heightOf = [this](const TextHudItem* item) {
        return static_cast<int>(truncated(textHeightIn(item->fontSize, item->text)));
    };
    // With heights of 18 and 14 the title lands at 410 - 18 = 392, the level line at 410 - 36 - 5
    // = 369, the two cash lines at 350 and 331, and the first upgrade at 331 - 15 - 14 = 302. y
    // grows upwards, so each line is subtracted from the one above.
    int h18 = heightOf(upgradeTitle);
    upgradeTitle->setPosition(200, 410 - h18);
    int y = 410 - 2 * h18 - 5;
    currentLevelText->setPosition(200, y);
    y -= 5 + heightOf(currentLevelText);
    currentCashText->setPosition(200, y);
    y -= 5 + heightOf(currentCashText);
    cashToNextText->setPosition(200, y);
    y -= 15 + heightOf(cashToNextText);
    for (UpgradeLevelText* text : upgradeTexts) {
        text->setPosition(200, y);
        y -= 20;
    }
}

void GameHUD::update(float dt)
{
    if (!healthIcon)
        return;
    // One reading serves the whole update, so all countdowns and hide times are judged at the same
    // moment.
    float now = gameTime();

    if (player) {
        // A killing blow takes health below zero; a dead player reads 0, not -35. Armour below
        // none (a pickup of a negative amount) is none, and reads so.
        healthText->setText(numberText(std::max(0, player->health)));
        armourText->setText(numberText(std::max(0, player->armour)));
    } else {
        healthText->setText("");
        armourText->setText("");
    }

    bool quad = player && player->hasquad;
    // The flag decides whether the pair shows, not the time left. quadtime is an end time: 25000
    // at a game time of 10000 reads 15.
    quadIcon->visible = quadText->visible = quad;
    if (quad)
        quadText->setText(numberText(boundedFloatToInt((player->quadtime - now) / 1000.0)));

    bool invinc = player && player->hasinvinc;
    invincIcon->visible = invincText->visible = invinc;
    if (invinc)
        invincText->setText(numberText(boundedFloatToInt((player->invinctime - now) / 1000.0)));

    DefaultGameplay* rules = defaultGameplay();
    bool racing = rules && rules->raceActive;
    raceIcon->visible = raceText->visible = racing;
    if (racing) {
        // The seconds come from the race timer's own clock, so the display stands still whenever
        // that timer does.
        textBuilder.str("");
        textBuilder.clear();
        textBuilder << (rules->raceTimer.now - rules->raceTimer.start) / 1000;
        raceText->setText(textBuilder.str());
    }

    if (player) {
        Inventory& inventory = player->inventory;
        // Until the swarm weapon exists its slot has no object; nothing to wait for then.
        auto swarm = inventory.weapons.find(numWeaponSlots);
        long long s = 0;
        bool waiting = false;
        if (swarm != inventory.weapons.end() && swarm->second) {
            // The division by 1000 turns milliseconds into seconds and the fraction is dropped:
            // 3700 left reads 3.
            s = truncated((swarm->second->nextFireTime - now) / 1000);
            // The last second counts as 0: the drones do not launch before it is over.
            waiting = !swarm->second->isReady(now);
        }
        // isReady decides between a number and "Ready!", so a time that is already past while the
        // weapon is still not ready reads 0 and not a negative count.
        swarmTimerText->setText(waiting ? numberText(boundedFloatToInt(static_cast<double>(std::max(0LL, s))))
                                        : std::string("Ready!"));

        int slot = inventory.activeSlot;
        currentWeaponIcon->setImage(imageDir + getWeaponIconName(slot), imageExt);
        weaponNameText->setText(getWeaponDisplayName(slot));

        // Ammo is stored by type, not by slot. A type without an entry reads 0, and a count of -1
        // marks endless ammo. The lookup adds no entry for a missing type.
        int type = getWeaponAmmoType(slot);
        auto count = inventory.ammo.find(type);
        if (count == inventory.ammo.end())
            ammoText->setText("0");
        else if (count->second == -1)
            ammoText->setText("INF");
        else
            ammoText->setText(numberText(count->second));
    } else {
        weaponNameText->setText("");
        ammoText->setText("");
    }

    // A text disappears at exactly its hide time, and a hide time of 0 keeps it hidden.
    messageText->visible = now < messageHideTime;
    positionedMessageText->visible = now < positionedMessageHideTime;

    dimUnavailableWeapons(dt);
    setWeaponBarVisible(now < weaponBarHideTime);
}

void GameHUD::dimUnavailableWeapons(float dt)
{
    if (!player)
        return;
    const std::map<int, int>& owned = player->inventory.owned;
    for (int slot = 1; slot <= numWeaponSlots; ++slot) {
        // A lookup, not operator[]: an added entry would end up in the save game.
        auto it = owned.find(slot);
        // An entry with a count of 0 is treated like a missing one: the icon stays in the bar, but
        // at alpha 100 instead of 255.
        bool have = it != owned.end() && it->second > 0;
        weaponIcons[slot - 1]->setColour(255, 255, 255, have ? 255 : 100);
    }
}

void GameHUD::setWeaponBarVisible(bool shown)
{
    // The null tests let this run before the bar has been built.
    for (ImageHudItem* icon : weaponIcons)
        if (icon)
            icon->visible = shown;
    if (weaponMarker)
        weaponMarker->visible = shown;
    if (weaponBarNameText)
        weaponBarNameText->visible = shown;
}

void GameHUD::draw(IRenderer* renderer, float dt)
{
    // Drawn before the items, so the red lies under the numbers and not over them.
    drawLowHealthFlash(renderer, dt);
    colourUpgradeTexts(renderer, dt);
    // Done at each draw because update may have changed the texts, and before the base class draws
    // the items at the x set here.
    keepInsideRightEdge(weaponNameText);
    keepInsideRightEdge(ammoText);
    keepInsideRightEdge(messageText);
    keepInsideRightEdge(positionedMessageText);
    Hud::draw(renderer, dt);
}

void GameHUD::keepInsideRightEdge(TextHudItem* item)
{
    if (!item || windowWidth <= 0)
        return;
    // The start is the design position each time, not the last x, so a text that becomes short
    // again moves back to its place.
    const int placed = scaledX(item->designX);
    // A long text in a wide font can measure more than an int holds.
    const int limit = saturatingSub(windowWidth - 10, boundedFloatToInt(textWidthIn(item->fontSize, item->text)));
    // In a window 640 wide, a text placed at 504 and measuring 200 has a limit of 630 - 200 = 430
    // and moves there. One wider than 630 would get a negative limit; it starts at 0, so its
    // beginning stays readable.
    item->x = std::max(0, std::min(placed, limit));
}

void GameHUD::drawLowHealthFlash(IRenderer* renderer, float dt)
{
    // A health of 55 still flashes and 56 does not. The console variable turns the flash off with
    // any value below 1.
    if (!renderer || !player || !lowHealthFlashVar || lowHealthFlashVar->intValue < 1 || player->health > 55 ||
        player->dying)
        return;
    // From 36 to 55 the pulse is slow and faint, between 30 and 90; at 35 or less it is fast and
    // stronger, between 50 and 150.
    if (player->health > 35) {
        lowHealthCycler.setSpeed(150);
        lowHealthCycler.setMin(30);
        lowHealthCycler.setMax(90);
    } else {
        lowHealthCycler.setSpeed(512);
        lowHealthCycler.setMin(50);
        lowHealthCycler.setMax(150);
    }
    // Coming from the fast pulse the value may lie outside the slow one's range; bring it in
    // so the slow pulse never flashes brighter than its maximum.
    float current = lowHealthCycler.getCurrent();
    // A value of 140 left by the fast pulse becomes 90 here. This has to precede the cycler's own
    // update, which would otherwise start outside the range.
    if (current > lowHealthCycler.max)
        lowHealthCycler.setCurrent(lowHealthCycler.max);
    else if (current < lowHealthCycler.min)
        lowHealthCycler.setCurrent(lowHealthCycler.min);
    lowHealthCycler.update(dt);
    int alpha = static_cast<int>(truncated(lowHealthCycler.getCurrent()));
    // The colour takes one byte: without this limit 300 would wrap round to 44.
    if (alpha < 0)
        alpha = 0;
    else if (alpha > 255)
        alpha = 255;

    // Until the window size is known, the renderer's own size is used, so the flash still covers
    // the picture.
    int w = windowWidth > 0 ? windowWidth : renderer->width();
    int h = windowHeight > 0 ? windowHeight : renderer->height();
    renderer->colour4ub(255, 0, 0, static_cast<unsigned char>(alpha));
    renderer->begin2D();
    renderer->drawImage(0, static_cast<float>(h), 0, static_cast<float>(w), static_cast<float>(h), lowHealthImage,
                        true, true);
    renderer->end2D();
}

void GameHUD::colourUpgradeTexts(IRenderer* renderer, float dt)
{
    if (!upgradeScreenShown || !player)
        return;
    int current = player->properties.currentLevel;
    for (UpgradeLevelText* text : upgradeTexts) {
        // At level 3 the captions of levels 1 to 3 are white and the later ones grey. Checked at
        // each draw while the screen is up, so a new level shows at once.
        if (current >= text->level)
            text->setColour(255, 255, 255, 255);
        else
            text->setColour(100, 100, 100, 255);
    }
}

void GameHUD::clearMessageTimers()
{
    // Hide times are absolute game times. If the game clock goes back, an old one would lie far
    // ahead and keep its text up; with 0 the next update hides it.
    weaponBarHideTime = 0;
    messageHideTime = 0;
    positionedMessageHideTime = 0;
}

void GameHUD::showMessage(const std::string& text)
{
    if (!messageText)
        return;
    // A new message replaces the one on show and starts the full duration again; messages do not
    // queue.
    messageHideTime = gameTime() + messageDuration;
    messageText->setText(text);
    messageText->visible = true;
}

void GameHUD::showMessageAt(int x, int y, const std::string& text)
{
    if (!positionedMessageText)
        return;
    positionedMessageHideTime = gameTime() + announceDuration;
    // setPosition keeps the design position for later resizes, and placeItem puts the item in the
    // present window.
    positionedMessageText->setPosition(x, y);
    placeItem(positionedMessageText, x, y);
    positionedMessageText->setText(text);
    positionedMessageText->visible = true;
}

void GameHUD::announce(int position, const std::string& text)
{
    if (!positionedMessageText)
        return;
    // Both measures are in window pixels and have to become design units before they can be set
    // against 640 and 480.
    float pixelWidth = textWidthIn(positionedMessageText->fontSize, text);
    float pixelHeight = textHeightIn(positionedMessageText->fontSize, text);
    // Design units per pixel, each axis on its own: in a wide window the height taken with
    // the horizontal factor comes out short and pushes the top anchors off the screen.
    float kx = windowWidth > 0 ? static_cast<float>(designWidth) / windowWidth : 1.0f;
    float ky = windowHeight > 0 ? static_cast<float>(designHeight) / windowHeight : 1.0f;
    float w = pixelWidth * kx;
    float h = pixelHeight * ky;

    // In a window of 1280 by 480 a text of 200 by 18 pixels is 100 by 18 units: centred it starts
    // at x 270, at the right at 530, and its y is 231 in the middle and 452 at the top. The margin
    // to an edge is 10 units.
    int left = 10;
    int centreX = 320 - static_cast<int>(truncated(w / 2));
    int right = 640 - static_cast<int>(truncated(w)) - 10;
    int bottom = 10;
    int middleY = 240 - static_cast<int>(truncated(h / 2));
    int top = 480 - static_cast<int>(truncated(h)) - 10;

    int x = 10, y = 10;
    // The numbers run round the screen from the bottom left through the bottom right, top right
    // and top left to the middle left at 7; 8 is the centre. Other values leave 10, 10, the same
    // place as 0.
    switch (position) {
    case 0: x = left; y = bottom; break;
    case 1: x = centreX; y = bottom; break;
    case 2: x = right; y = bottom; break;
    case 3: x = right; y = middleY; break;
    case 4: x = right; y = top; break;
    case 5: x = centreX; y = top; break;
    case 6: x = left; y = top; break;
    case 7: x = left; y = middleY; break;
    case 8: x = centreX; y = middleY; break;
    default: break;
    }
    showMessageAt(x, y, text);
}

void GameHUD::showWeaponName(int slot)
{
    if (!weaponMarker || !weaponBarNameText)
        return;
    weaponBarHideTime = gameTime() + weaponBarDuration;
    // Shown at once, without waiting for the next update, which from then on keeps the bar up
    // until the hide time.
    setWeaponBarVisible(true);

    // The design positions too, so a resize while the bar is up keeps them in place.
    int markerX = weaponBarX + 34 * slot - 38, markerY = weaponBarY + 4;
    // Slot 1 gives 150 + 34 - 38 = 146, four units left of its icon, so the marker's 40 units
    // reach four beyond the 32 of the icon on both sides. A change to the icon spacing has to be
    // made here too.
    weaponMarker->setPosition(markerX, markerY);
    placeItem(weaponMarker, markerX, markerY);

    std::string name = getWeaponDisplayName(slot);
    weaponBarNameText->setText(name);
    float kx = windowWidth > 0 ? static_cast<float>(designWidth) / windowWidth : 1.0f;
    float width = textWidthIn(weaponBarNameText->fontSize, name) * kx;
    int nameX = 320 - static_cast<int>(truncated(width / 2));
    // Only x depends on the name: 300 pixels in a window 1280 wide are 150 units, so the name
    // starts at 320 - 75 = 245.
    weaponBarNameText->setPosition(nameX, weaponBarNameText->designY);
    placeItem(weaponBarNameText, nameX, weaponBarNameText->designY);
}

void GameHUD::setUpgradeScreenVisible(bool shown)
{
    // The screen reads the player's upgrades; before the rules set a player it stays hidden.
    if (shown && !player)
        shown = false;
    // The stored flag also switches the colouring in draw, so it takes the corrected value and not
    // the one asked for.
    upgradeScreenShown = shown;
    refreshUpgradeScreen(shown);
}

void GameHUD::refreshUpgradeScreen(bool shown)
{
    if (!upgradeTitle)
        return;
    upgradeBackground->visible = shown;
    upgradeTitle->visible = shown;
    currentLevelText->visible = shown;
    currentCashText->visible = shown;
    cashToNextText->visible = shown;

    // The three lines are rewritten on each call with the screen shown, so calling this again
    // after a purchase brings level and cash up to date.
    if (shown && player) {
        PlayerProperties& props = player->properties;
        currentLevelText->setText("Current Level : " + numberText(props.currentLevel));
        currentCashText->setText("Current Cash : " + numberText(props.cash));
        cashToNextText->setText("Cash Until Next Level : " + numberText(props.getCashToNextLevel()));
    }
    for (UpgradeLevelText* text : upgradeTexts) {
        // A caption is fetched only when its line goes from hidden to shown, so this test has to
        // come before visible is set below. A repeated call with the screen already up leaves the
        // captions as they are.
        if (!text->visible && shown && player)
            text->setText(player->properties.getLevelCaption(text->level));
        text->visible = shown;
    }
}
