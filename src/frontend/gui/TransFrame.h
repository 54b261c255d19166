#pragma once
#include <string>

#include "core/util/RGBAColour.h"
#include "frontend/gui/GUIComponent.h"

// A rectangle filled with a colour, optionally textured and bevelled. Not a Frame: it has no
// title bar, no close button and is not dragged.
class TransFrame : public GUIComponent {
public:
    TransFrame();
    ~TransFrame() override;
    void draw(IRenderer* r) override;

    // Stored only; never drawn.
    std::string title = "MainInterface";
    bool filled = true;
    bool textured = false;
    bool bevel = true;
    // Tints the image when textured.
    RGBAColour colour;
    std::string image;
};
