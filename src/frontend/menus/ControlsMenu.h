#pragma once
#include <string>
#include <vector>

#include "frontend/gui/Frame.h"

class Button;
class ControlsListener;
class KeyBindBox;
class Label;
class MyKeyBindBoxListener;
class SensitivitySliderListener;
class Slider;
class TransFrame;

// "Controls Menu": three tab pages of key bind rows, one per action, and the mouse
// sensitivity on the first page.
class ControlsMenu : public Frame {
public:
    ControlsMenu();
    ~ControlsMenu() override;

    // Binds can change elsewhere (the console's "bind"): the rows and the slider show what
    // holds now every time the menu is shown.
    void onShow() override;

    // The nine weapon-selection rows of the Weapons page, the first at y, 25 apart.
    virtual void addWeaponRows(int y);
    virtual void addBindRow(TransFrame* page, KeyBindBox** field, const std::string& caption,
                            const std::string& command, int y);
    void refreshAllBinds();
    // No row waits for a key any more; the panel or a page is being left.
    void endCapture();
    // All twenty rows: General, then Weapons, then More Weapons.
    std::vector<KeyBindBox*> rows();

    Button* generalButton = nullptr;
    Button* weaponsButton = nullptr;
    Button* moreWeaponsButton = nullptr;

    TransFrame* generalPage = nullptr;
    KeyBindBox* leftRow = nullptr;
    KeyBindBox* rightRow = nullptr;
    KeyBindBox* upRow = nullptr;
    KeyBindBox* downRow = nullptr;
    KeyBindBox* showUpgradesRow = nullptr;
    KeyBindBox* showMapRow = nullptr;
    Label* sensitivityLabel = nullptr;
    Slider* sensitivitySlider = nullptr;
    Label* sensitivityValueLabel = nullptr;

    TransFrame* weaponsPage = nullptr;
    KeyBindBox* fireRow = nullptr;
    KeyBindBox* fireGrappleRow = nullptr;
    KeyBindBox* weaponRows[9] = {};
    KeyBindBox* fireSwarmRow = nullptr;

    TransFrame* moreWeaponsPage = nullptr;
    KeyBindBox* nextWeaponRow = nullptr;
    KeyBindBox* previousWeaponRow = nullptr;

    // Owned.
    ControlsListener* tabListener = nullptr;
    MyKeyBindBoxListener* bindListener = nullptr;
    SensitivitySliderListener* sliderListener = nullptr;
};
