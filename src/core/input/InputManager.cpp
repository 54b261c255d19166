/*
 * Turns SDL events into calls on one input target, which is looked up by name for each event, so
 * changing the current name redirects everything that follows. A key press passes through the
 * repeat check and the ESCAPE and backquote handling before the target for it is chosen; that
 * handling may itself change the target. Mouse events skip those checks and are wrapped in the
 * renderer's 2-D projection when the target asks for it. A name with no registered target drops
 * the event, though key and pointer state is still recorded.
 */
#include "core/input/InputManager.h"

#include <cstdlib>
#include <iostream>

#include <SDL/SDL_keyboard.h>
#include <SDL/SDL_video.h>
#include <tinyxml.h>

#include "core/console/Console.h"
#include "core/input/GameInput.h"
#include "core/input/InputTarget.h"
#include "core/resources/FileOps.h"
#include "core/resources/ResourceManager.h"
#include "core/util/StringUtil.h"
#include "presentation/render/IRenderer.h"

namespace {

// SDL modifier bit of each modifier code, in code order.
const int modifierBits[InputManager::ModifierCount] = {
    KMOD_NUM, KMOD_CAPS, KMOD_MODE, KMOD_LCTRL, KMOD_RCTRL, KMOD_LSHIFT,
    KMOD_RSHIFT, KMOD_LALT, KMOD_RALT, KMOD_LMETA, KMOD_RMETA,
};

// SDL holds the pointer in the window while input is grabbed, and grabs it by itself in full
// screen; with the cursor hidden it then reports raw motion.
bool pointerHeldByWindow()
{
    // SDL_GRAB_QUERY reports the grab state without changing it.
    if (SDL_WM_GrabInput(SDL_GRAB_QUERY) == SDL_GRAB_ON)
        return true;
    // SDL returns null here until a video mode is set, which counts as not held.
    const SDL_Surface* screen = SDL_GetVideoSurface();
    return screen && (screen->flags & SDL_FULLSCREEN) != 0;
}

} // namespace

InputManager::InputManager() = default;

InputManager::~InputManager()
{
    targets.clear();
    keymap.clear();
    modifierFlags.clear();
    keysDown.clear();
}

Vector* InputManager::getMouseWorldPos()
{
    return &mouseWorldPos;
}

Vector* InputManager::getMouseGUIPos()
{
    return &mouseGUIPos;
}

void InputManager::setMouseWorldPos(float x, float y)
{
    mouseWorldPos.x = x;
    mouseWorldPos.y = y;
}

void InputManager::beginGUIProjection(bool use)
{
    if (use && renderer)
        renderer->begin2D();
}

void InputManager::endGUIProjection(bool use)
{
    if (use && renderer)
        renderer->end2D();
}

void InputManager::followPointer(int x, int y)
{
    if (!gameTarget)
        return;
    // Refreshed even when the position is left alone: while the pointer is held, the crosshair
    // keeps the place its summed motion gave it, and x and y are ignored.
    gameTarget->pointerHeld = pointerHeldByWindow();
    if (!gameTarget->pointerHeld) {
        gameTarget->mouseX = static_cast<float>(x);
        gameTarget->mouseY = static_cast<float>(y);
    }
}

bool InputManager::handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        // The state SDL recorded with the event, so queued events see the modifiers of their time.
        updateModifiers(event.key.keysym.mod);
        onKeyDown(true, event.key.keysym.sym, event.key.keysym.unicode);
        break;
    case SDL_KEYUP:
        updateModifiers(event.key.keysym.mod);
        onKeyUp(event.key.keysym.sym, event.key.keysym.sym);
        break;
    case SDL_MOUSEMOTION:
        if (gameTarget) {
            // Set before the motion is delivered, because GameInput::mouseMoved chooses by it
            // between adding up steps and taking x and y. When the game is the current target,
            // that call places the crosshair, so followPointer is left to the other cases.
            gameTarget->pointerHeld = pointerHeldByWindow();
            if (getCurrentTarget() != gameTarget)
                followPointer(event.motion.x, event.motion.y);
        }
        onMouseMotion(event.motion.x, event.motion.y, event.motion.xrel, event.motion.yrel);
        break;
    case SDL_MOUSEBUTTONDOWN:
        onMouseButtonDown(event.button.x, event.button.y, event.button.button);
        break;
    case SDL_MOUSEBUTTONUP:
        onMouseButtonUp(event.button.x, event.button.y, event.button.button);
        break;
    case SDL_QUIT:
        return true;
    default:
        break;
    }
    return false;
}

void InputManager::onKeyDown(bool pressed, int sdlKey, int unicode)
{
    if (!pressed) {
        // Named by the key, as every release is; the character would name some other key.
        onKeyUp(sdlKey, sdlKey);
        return;
    }
    // Keys SDL cannot name all come as code 0, so a press of one never counts as a repeat.
    auto held = sdlKey != 0 ? keysDown.find(sdlKey) : keysDown.end();
    const bool switchKey = sdlKey == escapeKey || sdlKey == backquoteKey;
    // Leaves before handleSwitchKeys, so holding backquote toggles the console once and its
    // repeats reach no target.
    if (held != keysDown.end() && switchKey)
        return;
    if (!handleSwitchKeys(sdlKey)) {
        // The null entry marks ESCAPE as held, so its repeats stop at the check above until the
        // release erases it.
        keysDown[sdlKey] = nullptr;
        return;
    }
    // Read after the switch handling: the backquote that opens the console is delivered to the
    // console, and the one that closes it to the target that returns.
    InputTarget* target = getCurrentTarget();
    // Must be worked out before the entry is overwritten below, since held points at that same
    // entry. A key pressed in the game and still held when the console opens has the game stored,
    // differs from the console, and so counts as a new press.
    const bool repeat = held != keysDown.end() && held->second == target;
    if (sdlKey != 0)
        keysDown[sdlKey] = target;
    if (target && (!repeat || target->takesKeyRepeats))
        target->keyDown(sdlKey, unicode, keyName(sdlKey));
}

bool InputManager::handleSwitchKeys(int sdlKey)
{
    const bool consoleOpen = consoleTarget && consoleTarget->open;

    if (sdlKey == escapeKey) {
        // With the console open ESCAPE is the console's key like any other.
        if (consoleOpen)
            return true;
        if (!*guiShown) {
            // Taken before the menu covers the picture: a save made from the menu shows the game.
            if (renderer)
                renderer->grabScreenImage();
            *guiShown = true;
            // Runs the old target's onDeactivate; for the game this releases its held actions
            // while the level is still flagged active.
            switchTarget("gui");
            std::cout << "Show GUI" << std::endl;
            *levelActive = false;
            return false;
        }
        // With the GUI already up only the name is set, and ESCAPE then goes on to the GUI as an
        // ordinary key.
        setCurrentTarget("gui");
        return true;
    }

    if (sdlKey == backquoteKey && consoleTarget) {
        consoleTarget->open = !consoleTarget->open;
        if (consoleTarget->open) {
            switchTarget("console");
        } else {
            consoleTarget->input.clear();
            // Returns to the target that opening the console remembered: "game" becomes "console"
            // with "game" as previous, and closing restores "game". No hooks run on the way back.
            setCurrentTarget(previousTarget);
        }
    }
    return true;
}

void InputManager::onKeyUp(int first, int second)
{
    keysDown.erase(second);
    // Goes to whichever target is current now, which need not be the one that saw the press.
    if (InputTarget* target = getCurrentTarget())
        target->keyUp(first, second, keyName(second));
}

void InputManager::onMouseMotion(float x, float y, float dx, float dy)
{
    if (renderer) {
        // The world position is taken outside the begin2D/end2D pair and the GUI position inside
        // it, so each is unprojected under its own view.
        Vector world = renderer->unproject(x, y, 0.0);
        mouseWorldPos.x = world.x;
        mouseWorldPos.y = world.y;

        renderer->begin2D();
        Vector gui = renderer->unprojectMid(x, y);
        renderer->end2D();
        mouseGUIPos.x = gui.x;
        mouseGUIPos.y = gui.y;
    }

    InputTarget* target = getCurrentTarget();
    if (!target)
        return;
    target->worldMousePosition = mouseWorldPos;
    target->guiMousePosition = mouseGUIPos;
    // Asked once and kept, so begin and end stay paired even if the handler changes the answer or
    // the current target.
    const bool gui = target->usesGUIProjection();
    beginGUIProjection(gui);
    target->mouseMoved(x, y, dx, dy);
    endGUIProjection(gui);
}

void InputManager::onMouseButtonDown(float x, float y, int button)
{
    InputTarget* target = getCurrentTarget();
    if (!target)
        return;
    const bool gui = target->usesGUIProjection();
    beginGUIProjection(gui);
    target->mouseDown(x, y, button);
    endGUIProjection(gui);
}

void InputManager::onMouseButtonUp(float x, float y, int button)
{
    InputTarget* target = getCurrentTarget();
    if (!target)
        return;
    const bool gui = target->usesGUIProjection();
    beginGUIProjection(gui);
    target->mouseUp(x, y, button);
    endGUIProjection(gui);
}

void InputManager::updateModifiers(int state)
{
    // The code indexes modifierBits and is also the map key, so the table and the enum must keep
    // the same order. A state of KMOD_LSHIFT alone sets code 5, LShift, and clears the other ten.
    for (int code = 0; code < ModifierCount; ++code)
        modifierFlags[code] = (state & modifierBits[code]) != 0;
}

bool InputManager::isModifierSet(int code) const
{
    auto found = modifierFlags.find(code);
    return found != modifierFlags.end() && found->second;
}

bool InputManager::loadKeymap(const std::string& path)
{
    TiXmlDocument document;
    if (!loadXmlDocument(document, toNativePath(path))) {
        std::cout << "Could not load keymap file: " << path << std::endl;
        return false;
    }
    TiXmlElement* root = document.FirstChildElement();
    // A document without a root element counts as loaded and adds no names.
    if (!root)
        return true;
    for (TiXmlElement* entry = root->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        const char* code = entry->Attribute("sdlcode");
        const char* name = entry->Attribute("keyname");
        // An entry without either could only name the wrong key or blank out a good one.
        if (!code || !name) {
            std::cout << "Skipped keymap entry without sdlcode or keyname in " << path << ", line " << entry->Row()
                      << std::endl;
            continue;
        }
        // Adds to the names already present, so a second keymap overrides just the codes it lists.
        keymap[parseLeadingInt(code)] = name;
    }
    return true;
}

std::string InputManager::keyName(int sdlKey) const
{
    auto found = keymap.find(sdlKey);
    return found == keymap.end() ? std::string() : found->second;
}

void InputManager::registerTarget(const std::string& name, InputTarget* target)
{
    targets[name] = target;
}

InputTarget* InputManager::findTarget(const std::string& name) const
{
    auto found = targets.find(name);
    return found == targets.end() ? nullptr : found->second;
}

InputTarget* InputManager::getCurrentTarget() const
{
    return findTarget(currentTarget);
}

void InputManager::switchTarget(const std::string& name)
{
    // Both names change before either hook runs, so a hook that asks for the current target gets
    // the new one.
    previousTarget = currentTarget;
    currentTarget = name;
    if (InputTarget* old = findTarget(previousTarget))
        old->onDeactivate();
    if (InputTarget* now = findTarget(currentTarget))
        now->onActivate();
}

void InputManager::setCurrentTarget(const std::string& name)
{
    currentTarget = name;
}

void InputManager::hideGUI()
{
    // Without a loaded level there is no game to return to, so the GUI stays up.
    if (!*levelLoaded || !*guiShown)
        return;
    std::cout << "Hide GUI" << std::endl;
    *guiShown = false;
    *levelActive = true;
    setCurrentTarget("game");
}
