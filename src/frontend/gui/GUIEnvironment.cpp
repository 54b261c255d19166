/*
 * Looks up the engine objects the front end works with, on every call, so a replacement set midway
 * is seen by the next caller. A set override comes first and the Game's own object is the
 * fallback. The sound has no override.
 */
#include "frontend/gui/GUIEnvironment.h"

#include "core/app/Game.h"

static IRenderer* rendererOverride = nullptr;
static InputManager* inputOverride = nullptr;
static GUIManager* managerOverride = nullptr;
static GameInput* gameInputOverride = nullptr;

IRenderer* guiRenderer()
{
    if (rendererOverride)
        return rendererOverride;
    return gameInstance.getRenderer();
}

InputManager* guiInputManager()
{
    if (inputOverride)
        return inputOverride;
    return gameInstance.getInputManager();
}

GUIManager* guiManager()
{
    if (managerOverride)
        return managerOverride;
    return gameInstance.getGUIManager();
}

GameInput* guiGameInput()
{
    if (gameInputOverride)
        return gameInputOverride;
    return gameInstance.getGameplayInput();
}

ISound* guiGameSound()
{
    return gameInstance.getSound();
}

void setGUIRenderer(IRenderer* renderer)
{
    rendererOverride = renderer;
}

void setGUIInputManager(InputManager* input)
{
    inputOverride = input;
}

void setGUIManager(GUIManager* manager)
{
    managerOverride = manager;
}

void setGUIGameInput(GameInput* input)
{
    gameInputOverride = input;
}

void forgetGUIManager(GUIManager* manager)
{
    // Only the manager that stands in is cleared; deleting another one leaves the override as it
    // is.
    if (managerOverride == manager)
        managerOverride = nullptr;
}
