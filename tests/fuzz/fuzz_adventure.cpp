// An adventure file listed by the running game's new adventure panel, with every listed
// adventure's description laid out and drawn.
#include <cstddef>
#include <cstdint>

#include "frontend/gui/GUIManager.h"
#include "frontend/gui/ListBox.h"
#include "frontend/menus/MainInterface.h"
#include "frontend/menus/NewAdventureMenu.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startedGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Game& game = startedGame();
    auto* ui = dynamic_cast<MainInterface*>(game.guiManager->findComponent("maininterface"));
    NewAdventureMenu* menu = ui ? ui->newAdventureMenu : nullptr;
    if (!menu)
        return 0;
    writeInput("data/adventures/fuzz.xml", data, size);
    menu->onShow();
    for (ListBoxItem* item : menu->adventureList->items) {
        menu->showAdventure(item);
        game.guiManager->draw(game.renderer);
    }
    return 0;
}
