#pragma once
#include <string>

#include "frontend/gui/GUIComponent.h"

// One line of text, flush left and centred vertically.
class Label : public GUIComponent {
public:
    Label();
    ~Label() override;
    void draw(IRenderer* r) override;

    std::string text;
    // With no font of this name and size the font selected before stays in use.
    std::string fontName;
    int fontSize = 12;
    bool shadowed = false;
};
