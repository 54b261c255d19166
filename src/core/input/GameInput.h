#pragma once
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/input/InputTarget.h"

class Body;
class GameVar;
class IRenderer;

// The "game" input target: every key and mouse button runs the command text bound to it.
// Owns the key binds and their console commands; the gameplay input derives from it and fills
// the per-step hooks.
class GameInput : public InputTarget {
public:
    GameInput();
    ~GameInput() override;

    // Moves the virtual cursor (mouseX, mouseY) by the scaled motion, kept inside the window;
    // a pointer the window does not hold puts it where the pointer is.
    void mouseMoved(float x, float y, float dx, float dy) override;
    void mouseDown(float x, float y, int button) override;
    void mouseUp(float x, float y, int button) override;
    void keyDown(int sdlKey, int unicode, const std::string& keyName) override;
    // Runs the "-" twin of every "+" command of the key's bind.
    void keyUp(int sdlKey, int unicode, const std::string& keyName) override;

    // "bind", "unbind", "listbinds", the sensitivity variable and the mouse button names.
    virtual void registerCommands();
    virtual void applyMovement(Body* player, float dt);
    virtual void applyActions(Body* player);
    // The first key, in key order, bound to exactly this text; "unbound" when none is.
    virtual std::string getBinding(const std::string& command);
    // The bind section of the configuration file.
    virtual void writeBindings(std::ostream& out);
    // Lets go of every key held here: the releases of the keys still down and those held back
    // for quick presses run now, and nothing is remembered of them after.
    virtual void clearKeys();
    // The console or the GUI takes the keys from now on, and with them the releases: the keys
    // held are let go here and now, or a held map or upgrade screen stayed up for good.
    void onDeactivate() override;

    // The world calls this after an update that ran at least one step: every press so far has
    // been acted on, so the releases held back for quick presses run now.
    void actionsSeen();

    // The console commands; they read commandArgs.
    void bindCommand();
    void unbindCommand();
    void listBindsCommand();

    // The window whose size bounds the virtual cursor; null leaves only the lower bounds.
    void setRenderer(IRenderer* r) { renderer = r; }

    // Lower-case key name -> command text; an empty text counts as unbound.
    std::map<std::string, std::string> binds;
    std::map<int, std::string> mouseButtonNames;
    GameVar* sensitivity = nullptr;
    IRenderer* renderer = nullptr;
    // True while the window holds the pointer (full screen, or "lockmouse"): SDL then reports
    // raw motion and keeps no pointer of its own in the window. Otherwise the hidden system
    // pointer goes where the player moves it, clicks land where it is and it can leave the
    // window, so a cursor that only added up the steps would drift away from it. The input
    // manager sets it with every motion event.
    bool pointerHeld = true;

    // Lower-case names of the keys pressed here and not let go yet.
    std::set<std::string> heldKeys;
    // Lower-case names of the keys pressed since the last actionsSeen().
    std::set<std::string> unseenPresses;
    // The "-" commands of keys let go before their press was acted on, in release order. A press
    // and release within one frame would otherwise cancel out before the world ever saw them.
    std::vector<std::string> heldBackReleases;
};
