#pragma once
#include "frontend/gui/GrabberTrack.h"

// The vertical bar on the right edge of a list box or text view. A wheel notch over it moves the
// grabber by one grabber height (less over a long list, see ScrolledView::notchTravel), a drag
// moves it with the mouse; after each move the parent's scrollBy hears how far the grabber went
// down, in pixels.
class Scrollbar : public GrabberTrack {
public:
    Scrollbar();
    ~Scrollbar() override;

    // Puts the grabber back at the top.
    void setBounds(float x, float y, float w, float h) override;
    void draw(IRenderer* r) override;
    void mouseMoved(float dx, float dy) override;
    // Only the wheel (buttons 4 and 5): a click on the track does not page.
    void onClick(float x, float y, int button) override;

    // The value runs from min with the grabber at the top to max at the bottom. Setting it
    // moves the grabber there and scrolls the parent along.
    virtual void setValue(float value);

    bool vertical = true;

private:
    // Moves the grabber down by `down` pixels inside the bar and tells the parent how far it went.
    void slideGrabber(float down);
};
