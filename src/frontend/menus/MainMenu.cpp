/*
 * Builds a column of four buttons sharing one listener, which tells them apart by command string
 * and reaches this menu as the clicked button's parent.
 */
#include "frontend/menus/MainMenu.h"

#include "frontend/gui/Button.h"
#include "frontend/menus/MenuWidgets.h"
#include "frontend/menus/MyListener.h"

MainMenu::MainMenu()
{
    setTitle("Main Menu");
    Frame::setBounds(64, 364, 200, 400);
    listener = new MyListener();
    // Rows start 40 apart and are 30 high, leaving gaps of 10.
    newGameButton = addMenuButton(this, "New Game", "newgame", listener, 20, 40, 160, 30);
    loadGameButton = addMenuButton(this, "Load Game", "continuegame", listener, 20, 80, 160, 30);
    optionsButton = addMenuButton(this, "Options", "options", listener, 20, 120, 160, 30);
    exitButton = addMenuButton(this, "Exit Game", "exit", listener, 20, 160, 160, 30);
}

MainMenu::~MainMenu()
{
    delete listener;
    listener = nullptr;
}
