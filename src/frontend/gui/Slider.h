#pragma once
#include "frontend/gui/GrabberTrack.h"

class SliderListener;

// A horizontal slider: the grabber's place on the track maps linearly to a value from min (left
// end) to max (right end). A press anywhere on the track starts a drag.
class Slider : public GrabberTrack {
public:
    Slider();
    // The listener belongs to the owner.
    ~Slider() override;

    void draw(IRenderer* r) override;
    void mouseMoved(float dx, float dy) override;
    void mouseDown(float x, float y, int button) override;
    // Every release that reaches the slider plays its sound, pressed or not.
    void mouseUp(float x, float y, int button) override;

    // Clamps to the range, places the grabber and tells the listener. An empty range has only
    // its minimum, with the grabber at the left end.
    virtual void setValue(float value);
    virtual void setNotify(bool notify);

    bool notify = true;
    // Not owned.
    SliderListener* listener = nullptr;

private:
    void tell();
};
