/*
 * Turns a taskbar button's command into a panel change on the MainInterface two parents above it,
 * looked up anew for each action.
 */
#include "frontend/menus/TaskbarListener.h"

#include <iostream>

#include "core/input/InputManager.h"
#include "frontend/gui/GUIComponent.h"
#include "frontend/gui/GUIEnvironment.h"
#include "frontend/menus/MainInterface.h"
#include "frontend/menus/MainMenu.h"
#include "frontend/menus/OptionsMenu.h"

TaskbarListener::~TaskbarListener() {}

void TaskbarListener::actionPerformed(const std::string& command, GUIComponent* source)
{
    std::cout << "lolz23: " << command << std::endl;
    // button -> taskbar -> interface
    GUIComponent* taskbar = source ? source->getParent() : nullptr;
    MainInterface* ui = taskbar ? dynamic_cast<MainInterface*>(taskbar->getParent()) : nullptr;
    // A null source, a missing parent or a grandparent of another type ends here, whatever the
    // command.
    if (!ui)
        return;
    if (command == "mainmenu") {
        ui->showPanel(ui->mainMenu, nullptr);
    } else if (command == "options") {
        ui->showPanel(ui->optionsMenu, nullptr);
    } else if (command == "resume") {
        ui->hideAllPanels();
        // Without an input manager the panels are still hidden.
        if (InputManager* input = guiInputManager())
            input->hideGUI();
    }
}
