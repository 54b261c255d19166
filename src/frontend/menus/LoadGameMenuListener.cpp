#include "frontend/menus/LoadGameMenuListener.h"

#include <iostream>

#include "core/app/Game.h"
#include "frontend/gui/ListBox.h"
#include "frontend/gui/ListBoxItem.h"
#include "frontend/menus/LoadGameMenu.h"

LoadGameMenuListener::LoadGameMenuListener(LoadGameMenu* menu) : owner(menu) {}

LoadGameMenuListener::~LoadGameMenuListener() {}

void LoadGameMenuListener::actionPerformed(const std::string& command, GUIComponent* source)
{
    if (command == "loadgame") {
        std::cout << "loadgame" << std::endl;
        LoadGameMenu* menu = source ? dynamic_cast<LoadGameMenu*>(source->getParent()) : nullptr;
        ListBoxItem* row = menu ? menu->saveList->getSelected() : nullptr;
        if (!row)
            return;
        // A save that cannot be loaded leaves the game as it was (loadGame keeps the run's save
        // name), and the panel says which file failed; the fade is for a level that loaded,
        // or it would wait behind the menu for the old one. The panel says why, too: the reason
        // is in the log, where a player at the menu does not look.
        if (gameInstance.loadGame(row->getText()))
            gameInstance.startFadeOverlay();
        else
            menu->showLoadFailure(row->getText(), gameInstance.loadFailure);
    } else if (command == "selchange") {
        std::cout << "intercepted sel change event" << std::endl;
        ListBox* list = dynamic_cast<ListBox*>(source);
        if (list && owner) {
            if (ListBoxItem* row = list->getSelected())
                owner->showThumbnail(row);
        }
    }
}
