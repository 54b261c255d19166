/*
 * Builds a real GUI in a window and drives it with synthetic SDL events handed straight to the
 * input manager. The constructor wires everything up and stops at the first failure, so the event
 * and draw methods need a harness whose ok() is true. Mouse calls end in motion or mouseButton,
 * which share the last position in mouseX and mouseY. The destructor takes the global GUI hooks
 * down again.
 */
#include "support/GuiWindowHarness.h"

#include <SDL/SDL.h>

#include "frontend/gui/DefaultGUIFactory.h"
#include "frontend/gui/GUIEnvironment.h"
#include "presentation/render/ImageFontRenderer.h"
#include "presentation/render/Renderer.h"

GuiWindowHarness::GuiWindowHarness(int width, int height) : cwd(dir.path())
{
    // The working directory is already the scratch directory here, so the relative "data/..." path
    // below finds the copied files.
    copyGameDir(dir.path());
    window.reset(new RenderWindow(width, height));
    if (!window->ok()) {
        failure = "no window on DISPLAY (run under Xvfb): " + window->error();
        return;
    }
    fonts = new ImageFontRenderer();
    window->renderer().setFontRenderer(fonts);
    fonts->setRenderer(&window->renderer());
    if (!fonts->init()) {
        failure = "the shipped fonts did not load";
        return;
    }
    input.setRenderer(&window->renderer());
    input.setGUIShownFlag(&guiShown);
    input.setLevelFlags(&levelActive, &levelLoaded);
    if (!input.loadKeymap("data/keymaps.xml")) {
        failure = "data/keymaps.xml did not load";
        return;
    }
    setGUIRenderer(&window->renderer());
    setGUIInputManager(&input);
    // Also names the mouse buttons, as the game's start-up does.
    keys.registerCommands();
    setGUIGameInput(&keys);
    // Kept so the destructor can put the earlier sound object back.
    previousSound = guiSound;
    gm.reset(new GUIManager());
    guiSound = &sound;
    setGUIManager(gm.get());
    gm->setFactory(new DefaultGUIFactory());
    gm->shown = true;
    gm->setScreenSize(static_cast<float>(width), static_cast<float>(height));
    input.registerTarget("gui", gm.get());
    input.setCurrentTarget("gui");
    opened = true;
}

GuiWindowHarness::~GuiWindowHarness()
{
    // The input manager was given gm as a raw pointer, so its targets go before gm does.
    input.targets.clear();
    gm.reset();
    guiSound = previousSound;
    setGUIManager(nullptr);
    setGUIGameInput(nullptr);
    setGUIInputManager(nullptr);
    setGUIRenderer(nullptr);
    // The window owns the renderer, so it closes after the manager and the global renderer pointer
    // have let go.
    window.reset();
}

void GuiWindowHarness::motion(int x, int y, int dx, int dy)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y);
    e.motion.xrel = static_cast<Sint16>(dx);
    e.motion.yrel = static_cast<Sint16>(dy);
    input.handleEvent(e);
    mouseX = x;
    mouseY = y;
}

void GuiWindowHarness::moveTo(int x, int y)
{
    // From (10, 20) to (50, 25) this sends position (50, 25) with movement (40, 5), then the same
    // position with (0, 0).
    motion(x, y, x - mouseX, y - mouseY);
    motion(x, y, 0, 0);
}

void GuiWindowHarness::jumpTo(int x, int y)
{
    motion(x, y, x - mouseX, y - mouseY);
}

void GuiWindowHarness::moveBy(int dx, int dy)
{
    moveTo(mouseX + dx, mouseY + dy);
}

void GuiWindowHarness::mouseButton(unsigned char type, int button)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = static_cast<Uint8>(button);
    e.button.x = static_cast<Uint16>(mouseX);
    e.button.y = static_cast<Uint16>(mouseY);
    input.handleEvent(e);
}

void GuiWindowHarness::press(int button)
{
    mouseButton(SDL_MOUSEBUTTONDOWN, button);
}

void GuiWindowHarness::release(int button)
{
    mouseButton(SDL_MOUSEBUTTONUP, button);
}

void GuiWindowHarness::clickAt(int x, int y, int button)
{
    moveTo(x, y);
    press(button);
    release(button);
}

void GuiWindowHarness::tap(int sym, int unicode, int mod)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    e.key.keysym.unicode = static_cast<Uint16>(unicode);
    e.key.keysym.mod = static_cast<SDLMod>(mod);
    input.handleEvent(e);
    e.type = SDL_KEYUP;
    // SDL 1.2 fills in the character only for presses; the release keeps the same key and
    // modifiers.
    e.key.keysym.unicode = 0;
    input.handleEvent(e);
}

void GuiWindowHarness::drawGUI()
{
    window->begin2DPicture();
    gm->draw(&window->renderer());
}
