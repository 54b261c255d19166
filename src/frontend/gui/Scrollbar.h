#pragma once
#include "frontend/gui/GUIComponent.h"

// The vertical bar on the right edge of a list box or text view. A wheel notch over it moves the
// grabber by one grabber height, a drag moves it with the mouse; after each move the parent's
// scrollBy hears how far the grabber went down, in pixels.
class Scrollbar : public GUIComponent {
public:
    Scrollbar();
    // Deletes the grabber, which is not a child.
    ~Scrollbar() override;

    // Only while visible.
    void moveBy(float dx, float dy) override;
    void translate(float dx, float dy) override;
    // Puts the grabber back at the top.
    void setBounds(float x, float y, float w, float h) override;
    void draw(IRenderer* r) override;
    void mouseMoved(float dx, float dy) override;
    // Only the wheel (buttons 4 and 5): a click on the track does not page.
    void onClick(float x, float y, int button) override;

    virtual void setRange(float min, float max);
    // The grabber's place along its travel, min at the top and max at the bottom.
    virtual float getValue();
    // Clamps to the range and moves the grabber there, scrolling the parent along.
    virtual void setValue(float value);

    // Its rectangle only; never hit-tested, so every mouse event goes to the bar.
    GUIComponent* grabber = nullptr;
    float min = 0;
    float max = 20;
    float span = 20;
    float value = 0;
    bool vertical = true;

private:
    // Moves the grabber down by `down` pixels inside the bar and tells the parent how far it went.
    void slideGrabber(float down);
    void valueFromGrabber();
};
