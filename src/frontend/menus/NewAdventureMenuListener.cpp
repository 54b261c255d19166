/*
 * Routes two kinds of event to the adventure panel: a button press reaches it through the button's
 * parent, a list selection through the stored owner.
 */
#include "frontend/menus/NewAdventureMenuListener.h"

#include "frontend/gui/ListBox.h"
#include "frontend/menus/NewAdventureMenu.h"

NewAdventureMenuListener::NewAdventureMenuListener(NewAdventureMenu* menu) : owner(menu) {}

NewAdventureMenuListener::~NewAdventureMenuListener() {}

void NewAdventureMenuListener::actionPerformed(const std::string& command, GUIComponent* source)
{
    if (command == "ok") {
        if (NewAdventureMenu* menu = source ? dynamic_cast<NewAdventureMenu*>(source->getParent()) : nullptr)
            menu->begin();
    } else if (command == "selchange") {
        ListBox* list = dynamic_cast<ListBox*>(source);
        if (list && owner) {
            // With no row selected, the description already on view stays.
            if (ListBoxItem* item = list->getSelected())
                owner->showAdventure(item);
        }
    }
}
