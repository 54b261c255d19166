#pragma once

class BasicTimer;
class Body;
class Console;
class Game;
class GUIManager;
class IRenderer;
class ISound;
class InputManager;
class QuadTree;

// What the Game hands to the game rules when it installs them. Deleting the bundle deletes
// none of the objects it points to.
class GameResourceBundle {
public:
    virtual ~GameResourceBundle() {}

    Game* game = nullptr;
    ISound* sound = nullptr;
    IRenderer* renderer = nullptr;
    InputManager* inputManager = nullptr;
    GUIManager* guiManager = nullptr;
    Console* console = nullptr;
    BasicTimer* timer = nullptr;
    QuadTree* quadTree = nullptr;
    // None while the rules start up: they fill it in when they create the player.
    Body* player = nullptr;
};
