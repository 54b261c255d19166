#pragma once
#include <string>

#include "core/input/InputTarget.h"
#include "core/util/Vector.h"
#include "frontend/gui/GUIComponent.h"

class IGUIFactory;
class IRenderer;
class ISound;

// Every widget plays its click and tick sounds through this, by file path with playFile
// (path, 0 loops, volume 100). The GUIManager's constructor copies the Game's sound into it.
extern ISound* guiSound;

// The GUI as the input target "gui": routes the input manager's events into the component tree
// under `root`, tracks the hovered and the focused component, and draws the tree and the cursor
// while `shown` is set.
class GUIManager : public InputTarget {
public:
    GUIManager();
    // Deletes the factory and, through the root, every component.
    ~GUIManager() override;
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    // Window pixels with y downwards, as the input manager delivers them.
    void mouseMoved(float x, float y, float dx, float dy) override;
    void mouseDown(float x, float y, int button) override;
    void mouseUp(float x, float y, int button) override;
    void keyDown(int sdlKey, int unicode, const std::string& keyName) override;
    void keyUp(int sdlKey, int unicode, const std::string& keyName) override;
    // Both reset the component named "maininterface", which shows the main menu.
    void onDeactivate() override;
    void onActivate() override;
    virtual void unusedHook();
    // Inside the renderer's 2-D mode; nothing while the GUI is hidden.
    virtual void draw(IRenderer* r);
    // The root covers the whole window and every component follows the new size.
    virtual void setScreenSize(float w, float h);
    // Ignores null, the root (it has no parent) and the component already focused.
    virtual void setFocus(GUIComponent* c);
    virtual IGUIFactory* getFactory();
    // Takes ownership; an earlier factory is not deleted.
    virtual void setFactory(IGUIFactory* f);
    virtual GUIComponent* findComponent(const std::string& name);

    // Called by every component's destructor, so the manager never keeps a deleted one.
    static void componentDestroyed(GUIComponent* c);

    GUIComponent root;
    // Not owned.
    GUIComponent* hovered = nullptr;
    GUIComponent* focused = nullptr;
    // Mouse position in GUI pixels as last recorded.
    Vector cursor;
    bool buttonHeld = false;
    // The component the held press landed on, which may have lost the focus since. Not owned.
    GUIComponent* pressedComponent = nullptr;
    bool shown = false;
    IGUIFactory* factory = nullptr;

private:
    void forget(GUIComponent* c);
    void hoverAt(GUIComponent* c);
    void dropPress();
};
