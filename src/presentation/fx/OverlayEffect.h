#pragma once
#include <string>

#include "core/util/RGBAColour.h"

class IRenderer;

// A full-screen coloured quad whose colour changes at a constant rate per second and which
// ends after a fixed duration. The owner sets the fields after construction, calls draw once
// per frame and deletes the overlay once alive is false.
class OverlayEffect {
public:
    OverlayEffect();
    virtual ~OverlayEffect();

    // Advances by dt seconds, then draws over the whole window. Once the accumulated time
    // passes the duration it only clears alive and draws nothing.
    virtual void draw(IRenderer* renderer, float dt);
    // Each channel moves by its velocity times dt and stays within 0..255.
    virtual void update(float dt);

    bool alive;
    float duration;
    float elapsed;
    RGBAColour colour;
    // Change of each channel per second.
    RGBAColour colourVelocity;
    bool additive;
    bool textured;
    // Stretched once over the window when textured.
    std::string texture;
    // False draws the quad in the current matrices instead of window pixels.
    bool in2D;
    float depth;
};
