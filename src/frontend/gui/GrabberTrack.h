#pragma once
#include <string>

#include "frontend/gui/GUIComponent.h"

// What the scroll bar and the slider share: a track with a 20 by 20 grabber that maps to a
// value between min and max, moving with the track and drawn over it.
class GrabberTrack : public GUIComponent {
public:
    static constexpr float grabberSize = 20;

    GrabberTrack();
    // Deletes the grabber, which is not a child.
    ~GrabberTrack() override;

    // Only while visible.
    void moveBy(float dx, float dy) override;
    void translate(float dx, float dy) override;

    // Moves neither the value nor the grabber.
    virtual void setRange(float min, float max);
    virtual float getValue();

    // Its rectangle only; never hit-tested, so every mouse event goes to the track.
    GUIComponent* grabber = nullptr;
    float min = 0;
    float max = 20;
    float span = 20;
    float value = 0;

protected:
    // v kept within the range, whichever way round it runs.
    float clampToRange(float v) const;
    // The value at `along` pixels of the grabber's travel of `travel`; min for an empty range.
    float valueAt(float along, float travel) const;
    // A white sunken track and a grey raised grabber, lighter while the mouse is over the track.
    void drawTrack(IRenderer* r, const std::string& grabberImage);
};
