#include <SDL/SDL.h>

#include <cstdlib>
#include <iostream>

#include "core/app/Game.h"
#include "core/app/StdoutRedirect.h"
#include "frontend/gui/GUIManager.h"
#include "frontend/menus/GameLogoScene.h"
#include "frontend/menus/MainInterface.h"
#include "presentation/render/IRenderer.h"

namespace {

void pollEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // A quit request is only noted: the rest of this drain still reaches its targets.
        if (gameInstance.getInputManager()->handleEvent(event))
            gameInstance.setQuitting(true);
    }
}

} // namespace

int main(int, char**)
{
    std::cout << "game starting" << std::endl;
    StdoutRedirect log;
    log.redirectTo("outputlog.txt");

    if (!gameInstance.init()) {
        std::cout.flush();
        std::exit(0);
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

    while (!gameInstance.isQuitting()) {
        pollEvents();
        if (gameInstance.isQuitting())
            break;
        try {
            gameInstance.runFrame();
        } catch (...) {
            // A frame that fails is dropped; the next one starts afresh.
        }
    }

    gameInstance.shutdown();
    gameInstance.quit();
    std::cout.flush();
    log.restore();
    return 0;
}
