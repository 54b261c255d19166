#pragma once
#include <vector>

#include "core/util/Dimension.h"
#include "core/util/RGBAColour.h"
#include "core/util/Vector.h"

class IRenderer;
struct CentredQuad;

// One sprite of a particle system's pool. The same objects are reused for the system's life.
class Particle {
public:
    Particle();
    virtual ~Particle();

    // One textured quad inside the system's quad batch; nothing while alpha is below 1.
    virtual void draw(IRenderer* renderer);
    // The same quad added to a batch for IRenderer::drawCentredQuads.
    void appendQuad(std::vector<CentredQuad>& batch) const;
    // Moves, recolours and resizes by dt seconds; returns whether it is still alive.
    virtual bool update(float dt);
    virtual void setSize(float width, float height);
    virtual void setEndSize(float width, float height);
    // Size change per second.
    virtual void setSizeVelocity(float dw, float dh);

    Vector position;
    // The second point given at activation (beam end of the beam kinds).
    Vector target;
    Vector velocity;
    Vector acceleration;
    Dimension startSize;
    Dimension endSize;
    // Texture scroll rate of plasma beams.
    Dimension scrollSpeed;
    float width, height;
    float halfWidth, halfHeight;
    float endWidth, endHeight;
    float widthVelocity, heightVelocity;
    RGBAColour colour;
    RGBAColour colourVelocity;
    bool alive;
    bool immortal;
    float age;
    float lifetime;
    // Image choice of the lightning and plasma kinds.
    int variant;
};

// A float colour channel as a byte: truncated toward zero, low eight bits kept.
unsigned char colourChannelByte(float value);
