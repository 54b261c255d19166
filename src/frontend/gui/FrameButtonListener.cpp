/*
 * Closes the panel that directly holds the button which sent the command, then moves the focus on
 * to what takes its place.
 */
#include "frontend/gui/FrameButtonListener.h"

#include "frontend/gui/Frame.h"
#include "frontend/gui/GUIEnvironment.h"
#include "frontend/gui/GUIManager.h"

FrameButtonListener::~FrameButtonListener() {}

void FrameButtonListener::actionPerformed(const std::string& command, GUIComponent* source)
{
    if (command != "closeframe" || !source)
        return;
    GUIComponent* holder = source->getParent();
    if (!holder)
        return;
    // Hidden before the cast, so a holder that is not a Frame closes too, but without a focus
    // change.
    holder->visible = false;
    Frame* frame = dynamic_cast<Frame*>(holder);
    if (!frame)
        return;
    GUIManager* gm = guiManager();
    if (GUIComponent* back = frame->returnTo) {
        if (Frame* backFrame = dynamic_cast<Frame*>(back))
            backFrame->restorePosition();
        back->visible = true;
        // Shown with what it held before: onShow is not called.
        if (gm)
            gm->setFocus(back);
    } else if (gm) {
        gm->setFocus(frame->getParent());
    }
}
