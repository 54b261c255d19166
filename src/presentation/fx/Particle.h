#pragma once
#include <vector>
#ifdef __SSE__
#include <xmmintrin.h>
#endif

#include "core/util/Dimension.h"
#include "core/util/RGBAColour.h"
#include "core/util/Vector.h"

class IRenderer;
struct CentredQuad;

// One sprite of a particle system's pool. The same objects are reused for the system's life.
// A step reads only the fields up to `immortal`: they come first and fill the first three
// cache lines of the (line-aligned) particle, so stepping a large pool streams half the memory
// it would with the fields in any order. Every field a step writes lies in the first two
// lines; the third holds only what it reads, so it stays clean and costs no write-back (only a
// death writes `alive`).
class alignas(64) Particle {
public:
    Particle();
    virtual ~Particle();

    // One textured quad inside the system's quad batch; nothing while alpha is below 1.
    virtual void draw(IRenderer* renderer);
    // The same quad added to a batch for IRenderer::drawCentredQuads.
    void appendQuad(std::vector<CentredQuad>& batch) const;
    // Moves, recolours and resizes by dt seconds; returns whether it is still alive.
    virtual bool update(float dt);
    // What update does, for the system's step loop, which knows the particles are of this class.
    inline bool advance(float dt);
    virtual void setSize(float width, float height);
    virtual void setEndSize(float width, float height);
    // Size change per second.
    virtual void setSizeVelocity(float dw, float dh);
    // Trades every value with the other particle; the vectors' text caches stay where they are
    // (the text is made afresh whenever it is asked for). Much cheaper than std::swap, which
    // copies both particles through a temporary.
    void swapState(Particle& other);

    Vector position;
    Vector velocity;
    RGBAColour colour;
    float width, height;
    float halfWidth, halfHeight;
    float age;
    float widthVelocity, heightVelocity;
    float lifetime;
    Vector acceleration;
    RGBAColour colourVelocity;
    bool alive;
    bool immortal;

    // Image choice of the lightning and plasma kinds.
    int variant;
    // The second point given at activation (beam end of the beam kinds).
    Vector target;
    Dimension startSize;
    Dimension endSize;
    // Texture scroll rate of plasma beams.
    Dimension scrollSpeed;
    float endWidth, endHeight;
};

// A float colour channel as a byte: truncated toward zero, low eight bits kept.
unsigned char colourChannelByte(float value);

namespace particle_detail {
// Two selections the processor makes without a branch: in a large pool, which channels sit at
// a limit cannot be predicted, and the mispredictions cost more than the clamping. maxss and
// minss with the limit first give exactly `value < 0 ? 0 : value` and `value > 255 ? 255 :
// value`, NaN and -0 included; the compiler makes branches of the plain form.
inline float clampChannel(float value)
{
#ifdef __SSE__
    const __m128 low = _mm_max_ss(_mm_set_ss(0.0f), _mm_set_ss(value));
    return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(255.0f), low));
#else
    const float low = value < 0.0f ? 0.0f : value;
    return low > 255.0f ? 255.0f : low;
#endif
}
} // namespace particle_detail

inline bool Particle::advance(float dt)
{
    using particle_detail::clampChannel;
    position.x += velocity.x * dt;
    position.y += velocity.y * dt;
    position.z += velocity.z * dt;
    velocity.x += acceleration.x * dt;
    velocity.y += acceleration.y * dt;
    velocity.z += acceleration.z * dt;
    colour.r = clampChannel(colour.r + colourVelocity.r * dt);
    colour.g = clampChannel(colour.g + colourVelocity.g * dt);
    colour.b = clampChannel(colour.b + colourVelocity.b * dt);
    colour.a = clampChannel(colour.a + colourVelocity.a * dt);
    width += widthVelocity * dt;
    height += heightVelocity * dt;
    halfWidth = width * 0.5f;
    halfHeight = height * 0.5f;
    age += dt;
    if (lifetime < age && !immortal)
        alive = false;
    return alive;
}
