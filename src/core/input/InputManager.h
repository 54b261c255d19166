#pragma once
#include <map>
#include <string>

#include <SDL/SDL_events.h>

#include "core/util/Vector.h"

class Console;
class GameInput;
class IRenderer;
class InputTarget;

// Names the keys, keeps the modifier and mouse state, and hands every key and mouse event to the
// current input target ("gui", "console" or "game"). ESCAPE and the backquote key are looked at
// before the target sees them.
class InputManager {
public:
    // Codes of the modifier map.
    enum ModifierCode {
        NumLock = 0,
        CapsLock,
        Mode,
        LCtrl,
        RCtrl,
        LShift,
        RShift,
        LAlt,
        RAlt,
        LMeta,
        RMeta,
        ModifierCount
    };

    static constexpr int escapeKey = 27;
    static constexpr int backquoteKey = 96;

    InputManager();
    // Targets are not owned; nothing they point to is deleted.
    virtual ~InputManager();
    // The flag pointers may point into the manager itself.
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    virtual Vector* getMouseWorldPos();
    virtual Vector* getMouseGUIPos();
    virtual void setMouseWorldPos(float x, float y);
    // Renderer begin2D / end2D when `use` is true.
    virtual void beginGUIProjection(bool use);
    virtual void endGUIProjection(bool use);

    // The crosshair follows a free pointer while the game does not hear of its moves (menu,
    // console, the title scene), so play resumes with it under the pointer.
    void followPointer(int x, int y);

    // One SDL event, as the main loop's event pump dispatches it. True for a quit request, which
    // reaches no target.
    bool handleEvent(const SDL_Event& event);

    // pressed false makes it a release. SDL repeats a held key as further presses with no
    // release between them: those never switch the GUI or the console (a held ESCAPE or
    // backquote would flip it back and forth) and reach only targets that take them. A key
    // still held when the input moves to another target is a new press there.
    void onKeyDown(bool pressed, int sdlKey, int unicode);
    // A release carries no character, so the pump passes the key code twice; the name comes from
    // the second.
    void onKeyUp(int first, int second);
    void onMouseMotion(float x, float y, float dx, float dy);
    void onMouseButtonDown(float x, float y, int button);
    void onMouseButtonUp(float x, float y, int button);
    // Sets all eleven flags from an SDL modifier state (KMOD_ bits).
    void updateModifiers(int state);
    // False for a code that was never set.
    bool isModifierSet(int code) const;

    // Entries are element children of the root with "sdlcode" and "keyname"; later codes replace
    // earlier ones. On failure the keymap stays as it was.
    bool loadKeymap(const std::string& path);
    // "" for a code without a name.
    std::string keyName(int sdlKey) const;

    // Replaces any target registered under the name.
    void registerTarget(const std::string& name, InputTarget* target);
    // Null when nothing is registered under the name.
    InputTarget* findTarget(const std::string& name) const;
    InputTarget* getCurrentTarget() const;
    // Remembers the current name as the previous one and runs the activation hooks.
    void switchTarget(const std::string& name);
    // By name only: no hooks, the previous name stays.
    void setCurrentTarget(const std::string& name);
    // Hides the GUI and hands input to "game", but only while a level is loaded and the GUI is shown.
    void hideGUI();

    void setGUITarget(InputTarget* target) { guiTarget = target; }
    void setConsoleTarget(Console* target) { consoleTarget = target; }
    void setGameTarget(GameInput* target) { gameTarget = target; }

    // What the manager reads and sets in the rest of the program. Until they are wired they point
    // at the manager's own flags below; the renderer may stay null (no pictures, no unprojection).
    void setRenderer(IRenderer* r) { renderer = r; }
    void setGUIShownFlag(bool* flag) { guiShown = flag ? flag : &ownGUIShown; }
    void setLevelFlags(bool* active, const bool* loaded)
    {
        levelActive = active ? active : &ownLevelActive;
        levelLoaded = loaded ? loaded : &ownLevelLoaded;
    }

    std::string currentTarget;
    std::string previousTarget;
    std::map<std::string, InputTarget*> targets;
    InputTarget* guiTarget = nullptr;
    Console* consoleTarget = nullptr;
    GameInput* gameTarget = nullptr;
    Vector mouseWorldPos;
    Vector mouseGUIPos;
    std::map<int, std::string> keymap;
    std::map<int, bool> modifierFlags;
    // SDL codes of the keys pressed and not yet released, each with the target its press went
    // to (null for an ESCAPE that brought up the menu and reached no target). SDL releases every
    // held key when the window loses the keyboard.
    std::map<int, const InputTarget*> keysDown;

    IRenderer* renderer = nullptr;
    bool* guiShown = &ownGUIShown;
    bool* levelActive = &ownLevelActive;
    const bool* levelLoaded = &ownLevelLoaded;

private:
    // ESCAPE and backquote; false when the key must go no further.
    bool handleSwitchKeys(int sdlKey);

    bool ownGUIShown = false;
    bool ownLevelActive = false;
    bool ownLevelLoaded = false;
};
