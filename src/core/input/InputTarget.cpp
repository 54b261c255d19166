/*
 * Default behaviour of an input target: pointer position and motion are stored, while the button,
 * key and activation hooks do nothing, so a subclass overrides just what it handles.
 */
#include "core/input/InputTarget.h"

InputTarget::InputTarget() = default;
InputTarget::~InputTarget() = default;

void InputTarget::mouseMoved(float x, float y, float dx, float dy)
{
    mouseX = x;
    mouseY = y;
    motionX = dx;
    motionY = dy;
}

void InputTarget::mouseDown(float, float, int) {}
void InputTarget::mouseUp(float, float, int) {}
void InputTarget::keyDown(int, int, const std::string&) {}
void InputTarget::keyUp(int, int, const std::string&) {}

bool InputTarget::usesGUIProjection()
{
    return guiProjection;
}

void InputTarget::onDeactivate() {}
void InputTarget::onActivate() {}
