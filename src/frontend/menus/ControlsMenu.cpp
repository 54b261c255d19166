/*
 * Builds the key binding panel: three tabs, three pages stacked in the same place, and a row for
 * each bindable command. The constructor creates the listeners first, then the pages and their
 * rows, and last the sensitivity slider. onShow brings the rows and the slider up to date with the
 * current binds and the "sensitivity" variable. Work on all the rows at once goes through rows().
 */
#include "frontend/menus/ControlsMenu.h"

#include <iterator>
#include <vector>

#include "core/console/GameVar.h"
#include "frontend/gui/Button.h"
#include "frontend/gui/IGUIFactory.h"
#include "frontend/gui/KeyBindBox.h"
#include "frontend/gui/Label.h"
#include "frontend/gui/Slider.h"
#include "frontend/gui/TransFrame.h"
#include "frontend/menus/ControlsListener.h"
#include "frontend/menus/MenuWidgets.h"
#include "frontend/menus/MyKeyBindBoxListener.h"
#include "frontend/menus/SensitivitySliderListener.h"

namespace {

// One line of the weapon table: the text shown and the console command that its key is bound to.
struct Row {
    const char* caption;
    const char* command;
};

// The order is that on the page, and entry i fills weaponRows[i], so the size here, the loop in
// addWeaponRows and that array must agree.
const Row weaponSelectionRows[9] = {
    {"Use Grapple", "useitem grapple"},
    {"Use Pistol", "useitem pistol"},
    {"Use Plasma Gun", "useitem plasmagun"},
    {"Use Shotgun", "useitem shotgun"},
    {"Use Chaingun", "useitem chaingun"},
    {"Use Grenade Launcher", "useitem grenadelauncher"},
    {"Use Rocket Launcher", "useitem rocketlauncher"},
    {"Use Railgun", "useitem railgun"},
    {"Use Lightning Gun", "useitem lightninggun"},
};

// Makes a page as a direct child of the menu. All pages share the same bounds, so only one may be
// visible at a time. A factory that returns null is replaced by a plain TransFrame.
TransFrame* addPage(GUIComponent* menu, bool visible)
{
    TransFrame* page = menuFactory().createTransFrame();
    if (!page)
        page = new TransFrame();
    page->filled = false;
    page->visible = visible;
    page->setBounds(180, 40, 390, 320);
    menu->addChild(page);
    return page;
}

} // namespace

ControlsMenu::ControlsMenu()
{
    setTitle("Controls Menu");
    Frame::setBounds(64, 364, 580, 420);
    // Needed before any tab or row is made, because each stores its listener's pointer when it is
    // created.
    tabListener = new ControlsListener();
    bindListener = new MyKeyBindBoxListener(this);

    generalButton = addMenuButton(this, "General", "movement", tabListener, 10, 40, 160, 30);
    weaponsButton = addMenuButton(this, "Weapons", "weaps", tabListener, 10, 80, 160, 30);
    moreWeaponsButton = addMenuButton(this, "More Weapons", "weaps2", tabListener, 10, 120, 160, 30);

    weaponsPage = addPage(this, false);
    moreWeaponsPage = addPage(this, false);
    addBindRow(weaponsPage, &fireRow, "Fire", "+attack", 5);
    addBindRow(weaponsPage, &fireGrappleRow, "Fire Grapple", "+fire 1", 30);
    addBindRow(weaponsPage, &fireSwarmRow, "Fire Swarm", "+fire 10", 55);
    // The nine rows start at 90 and step by 25, so the last is at 290 and ends at 310, inside the
    // page's height of 320.
    addWeaponRows(90);
    addBindRow(moreWeaponsPage, &nextWeaponRow, "Next Weapon", "nextweap", 5);
    addBindRow(moreWeaponsPage, &previousWeaponRow, "Previous Weapon", "prevweap", 30);

    generalPage = addPage(this, true);
    addBindRow(generalPage, &leftRow, "Left", "+moveleft", 5);
    addBindRow(generalPage, &rightRow, "Right", "+moveright", 30);
    addBindRow(generalPage, &upRow, "Up", "+moveup", 55);
    addBindRow(generalPage, &downRow, "Down", "+movedown", 80);
    addBindRow(generalPage, &showUpgradesRow, "Show Upgrades", "+showupgrades", 105);
    addBindRow(generalPage, &showMapRow, "Show Map", "+showmap", 130);

    sensitivityLabel = addMenuLabel(generalPage, "Mouse Sensitivity:", 10, 155, 100, 20);
    sensitivitySlider = menuFactory().createSlider();
    if (!sensitivitySlider)
        sensitivitySlider = new Slider();
    sensitivitySlider->setBounds(10, 180, 170, 20);
    generalPage->addChild(sensitivitySlider);
    sensitivitySlider->setRange(0.1f, 10);
    sensitivitySlider->setValue(2);
    sensitivityValueLabel = addMenuLabel(generalPage, "", 190, 180, 50, 20);
    sliderListener = new SensitivitySliderListener(sensitivityValueLabel);
    // Attached after the range and the starting value are set, so the 2 is not reported and the
    // value label stays empty for now.
    sensitivitySlider->listener = sliderListener;
}

ControlsMenu::~ControlsMenu()
{
    // The slider still exists after this body has run, so it must let go of the listener before
    // that is deleted.
    sensitivitySlider->listener = nullptr;
    delete tabListener;
    delete bindListener;
    delete sliderListener;
    tabListener = nullptr;
    bindListener = nullptr;
    sliderListener = nullptr;
}

void ControlsMenu::onShow()
{
    endCapture();
    refreshAllBinds();
    if (GameVar* sensitivity = findGameVar("sensitivity")) {
        // The flag is off just while the variable's own value is loaded into the slider, which
        // marks this change as not coming from the player. Without the variable the slider keeps
        // its value.
        sliderListener->drivesVariable = false;
        sensitivitySlider->setValue(sensitivity->floatValue);
        sliderListener->drivesVariable = true;
    }
}

void ControlsMenu::addWeaponRows(int y)
{
    for (int i = 0; i < 9; ++i)
        addBindRow(weaponsPage, &weaponRows[i], weaponSelectionRows[i].caption, weaponSelectionRows[i].command,
                   y + 25 * i);
}

// Creates a row, stores it through field so that rows() can find it, and adds it to the page. The
// label is refreshed last, once the row has its command.
void ControlsMenu::addBindRow(TransFrame* page, KeyBindBox** field, const std::string& caption,
                              const std::string& command, int y)
{
    KeyBindBox* row = menuFactory().createKeyBindBox();
    if (!row)
        row = new KeyBindBox();
    *field = row;
    row->setBounds(10, static_cast<float>(y), 370, 20);
    row->caption = caption;
    row->bindCommand = command;
    row->listener = bindListener;
    page->addChild(row);
    row->refreshLabel();
}

// Lists all 20 rows: six general, two for firing, nine weapons, then swarm, next and previous. A
// new row has to be added here too, or endCapture and refreshAllBinds will pass it by. Callers
// dereference the entries, so the constructor must have filled every field first.
std::vector<KeyBindBox*> ControlsMenu::rows()
{
    std::vector<KeyBindBox*> all = {leftRow, rightRow, upRow, downRow, showUpgradesRow, showMapRow,
                                    fireRow, fireGrappleRow};
    all.insert(all.end(), std::begin(weaponRows), std::end(weaponRows));
    all.insert(all.end(), {fireSwarmRow, nextWeaponRow, previousWeaponRow});
    return all;
}

void ControlsMenu::endCapture()
{
    // A row left waiting for a key when its page or the panel went away would take the next
    // click on it as the new bind (the left button) instead of starting a capture.
    for (KeyBindBox* row : rows())
        row->capturing = false;
}

void ControlsMenu::refreshAllBinds()
{
    for (KeyBindBox* row : rows())
        row->refreshLabel();
}
