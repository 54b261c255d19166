/*
 * Switches the controls menu to the page named by a tab's command. The menu is found as the parent
 * of the clicked component, so the tabs must be its direct children.
 */
#include "frontend/menus/ControlsListener.h"

#include "frontend/gui/TransFrame.h"
#include "frontend/menus/ControlsMenu.h"

ControlsListener::~ControlsListener() {}

void ControlsListener::actionPerformed(const std::string& command, GUIComponent* source)
{
    ControlsMenu* menu = source ? dynamic_cast<ControlsMenu*>(source->getParent()) : nullptr;
    if (!menu)
        return;
    TransFrame* page = nullptr;
    if (command == "movement")
        page = menu->generalPage;
    else if (command == "weaps")
        page = menu->weaponsPage;
    else if (command == "weaps2")
        page = menu->moreWeaponsPage;
    if (!page)
        return;
    // Ends captures before the pages change, so no hidden row stays waiting for a key.
    menu->endCapture();
    menu->generalPage->visible = false;
    menu->weaponsPage->visible = false;
    menu->moreWeaponsPage->visible = false;
    page->visible = true;
}
