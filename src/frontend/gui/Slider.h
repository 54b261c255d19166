#pragma once
#include "frontend/gui/GUIComponent.h"

class SliderListener;

// A horizontal slider: the grabber's place on the track maps linearly to a value from min (left
// end) to max (right end). A press anywhere on the track starts a drag.
class Slider : public GUIComponent {
public:
    Slider();
    // Deletes the grabber, which is not a child; the listener belongs to the owner.
    ~Slider() override;

    // Only while visible.
    void moveBy(float dx, float dy) override;
    void translate(float dx, float dy) override;
    void draw(IRenderer* r) override;
    void mouseMoved(float dx, float dy) override;
    void mouseDown(float x, float y, int button) override;
    // Every release that reaches the slider plays its sound, pressed or not.
    void mouseUp(float x, float y, int button) override;

    // Moves neither the value nor the grabber.
    virtual void setRange(float min, float max);
    virtual float getValue();
    // Clamps to the range, places the grabber and tells the listener.
    virtual void setValue(float value);
    virtual void setNotify(bool notify);

    GUIComponent* grabber = nullptr;
    float min = 0;
    float max = 20;
    float span = 20;
    float value = 0;
    bool notify = true;
    // Not owned.
    SliderListener* listener = nullptr;

private:
    void tell();
};
