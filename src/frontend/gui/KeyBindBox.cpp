#include "frontend/gui/KeyBindBox.h"

#include "core/input/GameInput.h"
#include "core/util/StringUtil.h"
#include "frontend/gui/GUIEnvironment.h"
#include "frontend/gui/GUIManager.h"
#include "frontend/gui/KeyBindBoxListener.h"
#include "presentation/render/IRenderer.h"
#include "presentation/sound/ISound.h"

static void playGUISound(const char* path)
{
    if (guiSound)
        guiSound->playFile(path, 0, 100);
}

KeyBindBox::KeyBindBox() {}

KeyBindBox::~KeyBindBox()
{
    listener = nullptr;
}

void KeyBindBox::formatBindText(const std::string& key)
{
    firstKey = key;
    displayText = caption + " : " + firstKey;
    if (!secondKey.empty())
        displayText += " or " + secondKey;
}

void KeyBindBox::refreshLabel()
{
    secondKey = "";
    GameInput* input = guiGameInput();
    std::string first;
    if (input) {
        for (const auto& bind : input->binds) {
            // An emptied bind is no bind; binds keep the case they were typed with.
            if (bind.second.empty() || compareNoCase(bind.second, bindCommand) != 0)
                continue;
            if (first.empty()) {
                first = bind.first;
            } else {
                secondKey = bind.first;
                break;
            }
        }
    }
    formatBindText(first.empty() ? "unbound" : first);
}

void KeyBindBox::bindKey(const std::string& keyName)
{
    // A key without a name could never be pressed by name again, nor written to the config.
    if (keyName.empty())
        return;
    if (GameInput* input = guiGameInput()) {
        // Keys are stored lower-cased; the first key shown may still be as it was typed.
        if (!firstKey.empty())
            input->binds.erase(toLowerCase(firstKey));
        std::string key = toLowerCase(keyName);
        if (key != "unbound")
            input->binds[key] = bindCommand;
    }
    formatBindText(keyName);
    if (listener)
        listener->bindChanged();
}

void KeyBindBox::onClick(float mx, float my, int button)
{
    GameInput* input = guiGameInput();
    std::string name;
    if (input) {
        auto found = input->mouseButtonNames.find(button);
        if (found != input->mouseButtonNames.end())
            name = found->second;
    }
    if (!capturing) {
        // Only a click starts capture: a player scrolling over the rows took the first notch
        // for a click and the next for the key, and lost the row's first key to the wheel.
        if (name == "MWHEELUP" || name == "MWHEELDOWN")
            return;
        capturing = true;
        playGUISound("data/sounds/gui/MouseTick.wav");
        return;
    }
    // A button without a name binds nothing; the box waits for another.
    if (name.empty())
        return;
    capturing = false;
    playGUISound("data/sounds/gui/MouseSquare.wav");
    bindKey(name);
}

void KeyBindBox::keyDown(int sdlKey, int unicode, const std::string& keyName)
{
    if (keyName == "ESCAPE") {
        if (capturing) {
            capturing = false;
            playGUISound("data/sounds/gui/MousePulse.wav");
        } else if (parent) {
            parent->keyDown(sdlKey, unicode, keyName);
        }
        return;
    }
    if (!capturing || keyName == "`" || keyName.empty())
        return;
    playGUISound("data/sounds/gui/MouseSquare.wav");
    capturing = false;
    bindKey(keyName);
}

void KeyBindBox::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    if (capturing)
        drawFace(r, 128, 255, 128);
    else if (hover)
        drawFace(r, 162, 162, 162);
    else
        drawFace(r, 125, 125, 125);
    if (capturing)
        r->colour3ub(0, 0, 0);
    else
        r->colour3ub(255, 255, 255);
    drawCaption(r, displayText);
    GUIComponent::draw(r);
}
