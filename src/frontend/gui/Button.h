#pragma once
#include <string>

#include "frontend/gui/GUIComponent.h"

// A bevelled, textured rectangle with a centred caption; a click plays clickSound and fires
// command to the listeners with the button as source.
class Button : public GUIComponent {
public:
    Button();
    ~Button() override;
    void draw(IRenderer* r) override;
    // Every mouse button clicks, the wheel included.
    void onClick(float x, float y, int button) override;
    void keyDown(int sdlKey, int unicode, const std::string& keyName) override;
    void keyUp(int sdlKey, int unicode, const std::string& keyName) override;

    std::string label;
    std::string command;
    std::string clickSound = "data/sounds/gui/FluxWideDown.wav";

protected:
    // The metal face tinted (r, g, b), then the raised bevel.
    void drawFace(IRenderer* r, unsigned char red, unsigned char green, unsigned char blue);
    // Centred in "vera" 12, in the colour set before.
    void drawCaption(IRenderer* r, const std::string& text);
};
