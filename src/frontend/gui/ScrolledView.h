#pragma once
#include "frontend/gui/GUIComponent.h"

class Scrollbar;

// What the list box and the text view share: contents taller than the view, scrolled by a bar
// on the right edge and drawn clipped to the view.
class ScrolledView : public GUIComponent {
public:
    ScrolledView();
    ~ScrolledView() override;

    // Only while visible.
    void moveBy(float dx, float dy) override;
    // White background, the children clipped to the view, then the sunken bevel.
    void draw(IRenderer* r) override;
    // The wheel scrolls; other buttons do nothing.
    void onClick(float x, float y, int button) override;
    // dy is the grabber's downward travel: the contents move up by dy times scrollRatio, their
    // top kept between the view's top - 1 and that plus their height.
    void scrollBy(float dx, float dy) override;
    // The contents' height over the view's; more where that would leave the grabber's whole
    // travel short of the last row or line, as it did for more than (height / 20)^2 rows: of
    // 300 saves in the 300-pixel load list the last five could never be shown.
    float scrollRatio();
    // How far a wheel notch moves the grabber: its own height, or less where that would move the
    // contents by more than the view less a row, and rows would pass unseen.
    float notchTravel();

    // A child.
    Scrollbar* scrollbar = nullptr;

protected:
    // Adds the contents and then the bar as children, so the contents are hit first.
    void adopt(GUIComponent* scrolled);
    // Places the bar along the right edge and the contents at the top, w - 20 wide.
    void placeParts(float contentsHeight);

    // A child; the subclass keeps its own typed pointer to it.
    GUIComponent* contents = nullptr;
};
