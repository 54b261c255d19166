#pragma once
#include <vector>

#include "frontend/gui/GUIComponent.h"

class GUISmiley;

// Faces drifting across the area behind the menus; each turns back once it has left the area.
class BouncingSmileys : public GUIComponent {
public:
    static constexpr int spritesPerShow = 50;
    static constexpr float spriteSize = 32;

    BouncingSmileys();
    ~BouncingSmileys() override;

    // Adds another fifty faces at random places inside the area.
    void onShow() override;
    // A smaller area takes the faces that would be left outside it back in.
    void setBounds(float x, float y, float w, float h) override;
    // Moves the faces by the last frame's time, then draws them.
    void draw(IRenderer* r) override;
    // Only a face is hit; a press between them reaches the interface behind.
    GUIComponent* componentAt(float x, float y) override;
    // Moves the faces by dt seconds and turns those that have left the area.
    void step(float dt);

    // Owned.
    std::vector<GUISmiley*> sprites;
};
