/*
 * Turns the page buttons' commands into nextPage and previousPage calls on the viewer; with a null
 * owner or some other command nothing happens.
 */
#include "frontend/menus/CutSceneFrameButtonListener.h"

#include "frontend/menus/CutSceneFrame.h"

CutSceneFrameButtonListener::CutSceneFrameButtonListener(CutSceneFrame* owner) : owner(owner) {}

CutSceneFrameButtonListener::~CutSceneFrameButtonListener() {}

void CutSceneFrameButtonListener::actionPerformed(const std::string& command, GUIComponent* source)
{
    if (!owner)
        return;
    if (command == "nextframe")
        owner->nextPage();
    else if (command == "prevframe")
        owner->previousPage();
}
