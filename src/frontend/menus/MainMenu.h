#pragma once
#include "frontend/gui/Frame.h"

class Button;
class LoadGameMenu;
class MyListener;
class NewAdventureMenu;
class OptionsMenu;

// The panel shown whenever the GUI comes up: new game, load game, options and exit.
class MainMenu : public Frame {
public:
    MainMenu();
    ~MainMenu() override;

    Button* newGameButton = nullptr;
    Button* loadGameButton = nullptr;
    Button* optionsButton = nullptr;
    Button* exitButton = nullptr;
    // Owned.
    MyListener* listener = nullptr;
    // Not owned; set by the main interface.
    LoadGameMenu* loadGameMenu = nullptr;
    NewAdventureMenu* newAdventureMenu = nullptr;
    OptionsMenu* optionsMenu = nullptr;
};
