/*
 * Turns a main menu button's command into quitting or a panel switch. It keeps no pointers: the
 * menu and the interface are found by walking up from the clicked button.
 */
#include "frontend/menus/MyListener.h"

#include <iostream>

#include "core/app/Game.h"
#include "frontend/menus/LoadGameMenu.h"
#include "frontend/menus/MainInterface.h"
#include "frontend/menus/MainMenu.h"
#include "frontend/menus/NewAdventureMenu.h"
#include "frontend/menus/OptionsMenu.h"

MyListener::~MyListener() {}

void MyListener::actionPerformed(const std::string& command, GUIComponent* source)
{
    // Handled before the parent lookup, so quitting works even with a null source.
    if (command == "exit") {
        gameInstance.setQuitting(true);
        return;
    }
    if (command != "continuegame" && command != "newgame" && command != "options")
        return;
    std::cout << command << std::endl;
    MainMenu* menu = source ? dynamic_cast<MainMenu*>(source->getParent()) : nullptr;
    MainInterface* ui = menu ? dynamic_cast<MainInterface*>(menu->getParent()) : nullptr;
    if (!ui)
        return;
    GUIComponent* panel = nullptr;
    if (command == "continuegame")
        panel = menu->loadGameMenu;
    else if (command == "newgame")
        panel = menu->newAdventureMenu;
    else
        panel = menu->optionsMenu;
    // Passing the menu as the return target brings it back when the panel closes.
    ui->showPanel(panel, menu);
}
