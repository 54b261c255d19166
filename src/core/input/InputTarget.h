#pragma once
#include <string>

#include "core/util/Vector.h"

// Receiver of the mouse and key events that the input manager hands to the current target.
class InputTarget {
public:
    InputTarget();
    virtual ~InputTarget();

    // Stores the values in mouseX, mouseY, motionX and motionY.
    virtual void mouseMoved(float x, float y, float dx, float dy);
    virtual void mouseDown(float x, float y, int button);
    virtual void mouseUp(float x, float y, int button);
    virtual void keyDown(int sdlKey, int unicode, const std::string& keyName);
    virtual void keyUp(int sdlKey, int unicode, const std::string& keyName);
    // True asks for events inside the renderer's 2-D projection.
    virtual bool usesGUIProjection();
    virtual void onDeactivate();
    virtual void onActivate();

    float mouseX = 0.0f;
    float mouseY = 0.0f;
    float motionX = 0.0f;
    float motionY = 0.0f;
    // Written by the input manager before each mouseMoved.
    Vector worldMousePosition; // on the near plane, world coordinates
    Vector guiMousePosition;   // GUI pixels, origin bottom-left
    bool guiProjection = false; // what usesGUIProjection() reports
    // Whether a held key's repeated presses reach the target: text is typed and erased by them,
    // but a key bound to a command would run it again and again for as long as it is held.
    bool takesKeyRepeats = true;
};
