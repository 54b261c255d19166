/*
 * Forwards a bind change to the controls menu; with a null menu nothing happens.
 */
#include "frontend/menus/MyKeyBindBoxListener.h"

#include "frontend/menus/ControlsMenu.h"

MyKeyBindBoxListener::MyKeyBindBoxListener(ControlsMenu* owner) : menu(owner) {}

MyKeyBindBoxListener::~MyKeyBindBoxListener() {}

void MyKeyBindBoxListener::bindChanged()
{
    if (menu)
        menu->refreshAllBinds();
}
