// A cut-scene file shown by the running game's viewer: every page drawn and leafed through to
// the file's end action (a level, a chained scene or the menu).
#include <cstddef>
#include <cstdint>

#include "frontend/gui/GUIManager.h"
#include "frontend/menus/CutSceneFrame.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startedGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Game& game = startedGame();
    writeInput("data/cutscenes/fuzz.xml", data, size);
    auto* viewer = dynamic_cast<CutSceneFrame*>(game.guiManager->findComponent("cutscene"));
    if (!viewer)
        return 0;
    game.startCutScene("data/cutscenes/fuzz.xml");
    // A scene that chains to itself leafs on for ever: a bounded number of pages is enough.
    for (int page = 0; page < 64 && viewer->visible; ++page) {
        game.guiManager->draw(game.renderer);
        viewer->nextPage();
    }
    // A level asked for by the end action is stepped a little.
    if (game.levelLoaded)
        stepWorld(game, 2);
    return 0;
}
