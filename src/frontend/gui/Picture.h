#pragma once
#include <string>

#include "core/util/RGBAColour.h"
#include "frontend/gui/GUIComponent.h"

// An image stretched over the component. The tint starts fully transparent, so every user sets
// a colour. Draws no children.
class Picture : public GUIComponent {
public:
    Picture();
    ~Picture() override;
    void draw(IRenderer* r) override;

    std::string image;
    RGBAColour colour;
    bool additive = false;
    bool clampTexture = false;
    bool bevel = false;
};
