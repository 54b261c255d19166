/*
 * Passes "apply" from a button to the sound menu that is its parent; other commands are only
 * printed.
 */
#include "frontend/menus/SoundListener.h"

#include <iostream>

#include "frontend/menus/SoundMenu.h"

SoundListener::~SoundListener() {}

void SoundListener::actionPerformed(const std::string& command, GUIComponent* source)
{
    std::cout << "lolz: " << command << std::endl;
    if (command != "apply")
        return;
    if (SoundMenu* menu = source ? dynamic_cast<SoundMenu*>(source->getParent()) : nullptr)
        menu->apply();
}
