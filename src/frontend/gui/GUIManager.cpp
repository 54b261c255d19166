#include "frontend/gui/GUIManager.h"

#include <algorithm>
#include <vector>

#include "core/input/InputManager.h"
#include "core/resources/FileOps.h"
#include "frontend/gui/GUIEnvironment.h"
#include "frontend/gui/IGUIFactory.h"
#include "presentation/render/IRenderer.h"

ISound* guiSound = nullptr;

static std::vector<GUIManager*>& liveManagers()
{
    static std::vector<GUIManager*> managers;
    return managers;
}

GUIManager::GUIManager()
{
    root.setBounds(64, 500, 1000, 1000);
    cursor.setXYZ(0, 0, 0);
    hovered = nullptr;
    focused = &root;
    buttonHeld = false;
    shown = false;
    guiProjection = true;
    factory = nullptr;
    guiSound = guiGameSound();
    liveManagers().push_back(this);
}

GUIManager::~GUIManager()
{
    auto& managers = liveManagers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
    forgetGUIManager(this);
    hovered = nullptr;
    focused = nullptr;
    delete factory;
    factory = nullptr;
    // The root member goes after this body, and every component with it.
}

void GUIManager::componentDestroyed(GUIComponent* c)
{
    for (GUIManager* manager : liveManagers())
        manager->forget(c);
}

void GUIManager::forget(GUIComponent* c)
{
    if (c == &root)
        return;
    if (hovered == c)
        hovered = nullptr;
    if (focused == c)
        focused = &root;
    if (pressedComponent == c)
        pressedComponent = nullptr;
}

static Vector inputGUIMousePosition()
{
    InputManager* input = guiInputManager();
    return input ? *input->getMouseGUIPos() : Vector(0, 0, 0);
}

static Vector unprojectWindowPoint(float x, float y)
{
    IRenderer* r = guiRenderer();
    return r ? r->unprojectMid(x, y) : Vector(x, y, 0);
}

void GUIManager::mouseMoved(float mx, float my, float dx, float dy)
{
    InputTarget::mouseMoved(mx, my, dx, dy);
    GUIComponent* c = root.componentAt(cursor.x, cursor.y);
    if (c)
        c->mouseEnter();
    if (hovered) {
        if (hovered != c)
            hovered->mouseLeave();
        else if (!buttonHeld)
            c->mouseMoved(dx, dy);
    }
    if (buttonHeld && focused)
        focused->mouseMoved(dx, dy);
    hovered = c;
    cursor = inputGUIMousePosition();
}

// Motion is hit-tested one event behind, so a pointer that jumped onto a button in one motion
// and stopped there left it unhovered and its click was lost: a press or release brings the
// hover up to where it lands.
void GUIManager::hoverAt(GUIComponent* c)
{
    if (!c || c == hovered)
        return;
    if (hovered)
        hovered->mouseLeave();
    c->mouseEnter();
    hovered = c;
}

void GUIManager::mouseDown(float mx, float my, int button)
{
    Vector p = unprojectWindowPoint(mx, my);
    GUIComponent* c = root.componentAt(p.x, p.y);
    hoverAt(c);
    if (c) {
        setFocus(c);
        c->mouseDown(mx, my, button);
        pressedComponent = c;
    }
    buttonHeld = true;
}

void GUIManager::mouseUp(float mx, float my, int button)
{
    Vector p = unprojectWindowPoint(mx, my);
    GUIComponent* c = root.componentAt(p.x, p.y);
    hoverAt(c);
    if (c)
        c->mouseUp(mx, my, button);
    // The pressed component always hears the release, so its press ends; the mouse is not over
    // it (whatever its hover says after a fast move), so it must not click.
    if (focused && focused != c) {
        focused->mouseLeave();
        focused->mouseUp(mx, my, button);
    }
    // ESCAPE may have closed the pressed one's panel and moved the focus on meanwhile: its press
    // ends too, or the next motion over it would drag it with no button held.
    if (pressedComponent && pressedComponent != c && pressedComponent != focused) {
        pressedComponent->mouseLeave();
        pressedComponent->mouseUp(mx, my, button);
    }
    pressedComponent = nullptr;
    buttonHeld = false;
}

// The release of a press made before the input went to the console or the game comes there,
// not here: without this the GUI went on taking every motion as a drag of the pressed frame or
// slider.
void GUIManager::dropPress()
{
    if (pressedComponent)
        pressedComponent->pressed = false;
    if (focused)
        focused->pressed = false;
    pressedComponent = nullptr;
    buttonHeld = false;
}

void GUIManager::keyDown(int sdlKey, int unicode, const std::string& keyName)
{
    if (focused)
        focused->keyDown(sdlKey, unicode, keyName);
}

void GUIManager::keyUp(int sdlKey, int unicode, const std::string& keyName)
{
    if (focused)
        focused->keyUp(sdlKey, unicode, keyName);
}

void GUIManager::onDeactivate()
{
    dropPress();
    GUIComponent* c = findComponent("maininterface");
    if (c)
        c->reset();
}

void GUIManager::onActivate()
{
    dropPress();
    GUIComponent* c = findComponent("maininterface");
    if (c)
        c->reset();
}

void GUIManager::unusedHook() {}

void GUIManager::draw(IRenderer* r)
{
    if (!shown || !r)
        return;
    root.draw(r);
    cursor = inputGUIMousePosition();
    r->enableTexturing(true);
    r->colour4ub(255, 255, 255, 255);
    r->drawImageSimple(cursor.x, cursor.y, 0, 16, 32, toNativePath("data/gui/mouse3.png"));
}

void GUIManager::setScreenSize(float sw, float sh)
{
    root.setBounds(0, sh, sw, sh);
    root.onScreenResize(sw, sh);
}

void GUIManager::setFocus(GUIComponent* c)
{
    if (!c || !c->getParent() || c == focused)
        return;
    if (focused)
        focused->setFocused(false);
    focused = c;
    if (c->raiseOnFocus) {
        c->getParent()->bringToFront(c);
        c->setFocused(true);
    }
}

IGUIFactory* GUIManager::getFactory()
{
    return factory;
}

void GUIManager::setFactory(IGUIFactory* f)
{
    factory = f;
}

GUIComponent* GUIManager::findComponent(const std::string& wanted)
{
    return root.findByName(wanted);
}
