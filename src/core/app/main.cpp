#include <SDL/SDL.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "core/app/Game.h"
#include "core/app/MainLoop.h"
#include "core/app/StdoutRedirect.h"
#include "frontend/gui/GUIManager.h"
#include "frontend/menus/GameLogoScene.h"
#include "frontend/menus/MainInterface.h"
#include "presentation/render/IRenderer.h"

int main(int, char**)
{
    std::cout << "game starting" << std::endl;
    keepFrameMemory();
    StdoutRedirect log;
    if (!log.redirectTo("outputlog.txt")) {
        const int why = errno;
        std::cerr << "Could not open outputlog.txt (" << std::strerror(why) << "); the log goes to standard output"
                  << std::endl;
    }

    if (!gameInstance.init()) {
        // The reason is in the log; whoever started the game sees the failure in the status.
        log.restore();
        std::cerr << "Start-up failed, see outputlog.txt" << std::endl;
        return 1;
    }

    IRenderer* renderer = gameInstance.getRenderer();
    MainInterface* mainInterface = new MainInterface();
    gameInstance.getGUIManager()->root.addChild(mainInterface);
    mainInterface->layout(static_cast<float>(renderer->width()), static_cast<float>(renderer->height()));

    gameInstance.startTicks = SDL_GetTicks();
    // A start-up script may already have asked to quit; the title scene would only delay that.
    if (!gameInstance.isQuitting()) {
        GameLogoScene logo;
        logo.play();
    }

    while (!gameInstance.isQuitting())
        runMainLoopPass(gameInstance);
    finishPendingSave(gameInstance);

    gameInstance.shutdown();
    gameInstance.quit();
    log.restore();
    return 0;
}
