/*
 * Opens the options sub-panel named by the clicked button's command, reaching the options menu as
 * the button's parent and the interface as the menu's parent.
 */
#include "frontend/menus/OptionsListener.h"

#include <iostream>

#include "frontend/menus/ControlsMenu.h"
#include "frontend/menus/MainInterface.h"
#include "frontend/menus/OptionsMenu.h"
#include "frontend/menus/SoundMenu.h"
#include "frontend/menus/VideoMenu.h"

OptionsListener::~OptionsListener() {}

void OptionsListener::actionPerformed(const std::string& command, GUIComponent* source)
{
    std::cout << "lolz: " << command << std::endl;
    OptionsMenu* menu = source ? dynamic_cast<OptionsMenu*>(source->getParent()) : nullptr;
    MainInterface* ui = menu ? dynamic_cast<MainInterface*>(menu->getParent()) : nullptr;
    // A source outside that parent chain ends here, after its command was printed.
    if (!ui)
        return;
    if (command == "video")
        ui->showPanel(menu->videoMenu, menu);
    else if (command == "sound")
        ui->showPanel(menu->soundMenu, menu);
    else if (command == "controls")
        ui->showPanel(menu->controlsMenu, menu);
}
