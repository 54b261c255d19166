#pragma once
#include <string>

#include "frontend/menus/Cinematic.h"

// The title scene: "Cordwisp Software Presents" and "Brontavurex" fade in at 80 alpha units a
// second, then out again, on black; about 6.4 s unless skipped.
class GameLogoScene : public Cinematic {
public:
    GameLogoScene();

    // Runs the scene to its end.
    void play();
    void step();
    void draw();
    // At (textX, textY), then moves down one line.
    void drawTextLine(const std::string& text);

    float textX = 0.0f;
    float textY = 0.0f;
    float alpha = 0.0f;
    bool fadingOut = false;
};
