#pragma once
#include <string>

#include "frontend/gui/Button.h"

// A Button drawn entirely with one of three images. Image paths are kept in native form.
class ImageButton : public Button {
public:
    ImageButton();
    ~ImageButton() override;
    void draw(IRenderer* r) override;

    std::string normalImage;
    std::string overImage;
    // Shown while the mouse is over the button and it is pressed.
    std::string pressedImage;
};
