/*
 * Hands "apply" to the VideoMenu that directly holds the source; with a null source or another
 * kind of parent nothing happens.
 */
#include "frontend/menus/VideoListener.h"

#include <iostream>

#include "frontend/menus/VideoMenu.h"

VideoListener::~VideoListener() {}

void VideoListener::actionPerformed(const std::string& command, GUIComponent* source)
{
    std::cout << "lolz: " << command << std::endl;
    if (command != "apply")
        return;
    if (VideoMenu* menu = source ? dynamic_cast<VideoMenu*>(source->getParent()) : nullptr)
        menu->apply();
}
