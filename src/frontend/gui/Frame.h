#pragma once
#include <string>

#include "core/util/Vector.h"
#include "frontend/gui/GUIComponent.h"

class FrameButtonListener;
class ImageButton;

// A movable window with a title bar and a close button. Dragging it moves everything in it;
// ESCAPE closes it like the close button; every other key stops here.
class Frame : public GUIComponent {
public:
    Frame();
    // Deletes the close listener; the close button goes with the children.
    ~Frame() override;

    // Also places the close button at the top-right corner.
    void setBounds(float x, float y, float w, float h) override;
    void draw(IRenderer* r) override;
    void drawBevel(IRenderer* r) override;
    void mouseMoved(float dx, float dy) override;
    void keyDown(int sdlKey, int unicode, const std::string& keyName) override;
    void keyUp(int sdlKey, int unicode, const std::string& keyName) override;

    virtual void setTitle(const std::string& title);
    // Back to savedPosition; a drag never changes it.
    virtual void restorePosition();

    std::string title = "Test Frame";
    ImageButton* closeButton = nullptr;
    FrameButtonListener* closeListener = nullptr;
    // Not owned: shown again when this frame closes.
    GUIComponent* returnTo = nullptr;
    Vector savedPosition;
};
