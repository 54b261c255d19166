/*
 * Builds three buttons with one shared listener; the panels they open are read from this menu at
 * click time, so they can be set after construction.
 */
#include "frontend/menus/OptionsMenu.h"

#include "frontend/gui/Button.h"
#include "frontend/menus/MenuWidgets.h"
#include "frontend/menus/OptionsListener.h"

OptionsMenu::OptionsMenu()
{
    setTitle("Options Menu");
    Frame::setBounds(64, 364, 215, 400);
    listener = new OptionsListener();
    // Each row starts 40 below the last.
    videoButton = addMenuButton(this, "Video", "video", listener, 20, 40, 175, 30);
    soundButton = addMenuButton(this, "Sound", "sound", listener, 20, 80, 175, 30);
    controlsButton = addMenuButton(this, "Controls", "controls", listener, 20, 120, 175, 30);
}

OptionsMenu::~OptionsMenu()
{
    delete listener;
    listener = nullptr;
}
