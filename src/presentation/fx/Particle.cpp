/*
 * Holds what a pooled particle does outside its step: default values, sizes, conversion of its
 * colour to bytes, drawing and trading places with another particle. The movement itself is in
 * advance, which update calls. A particle can be drawn singly by draw or collected by appendQuad;
 * both use the same alpha test, half sizes and colour bytes, so they must be changed together.
 */
#include "presentation/fx/Particle.h"

#include <cmath>
#include <utility>

#include "presentation/render/IRenderer.h"

// The half sizes start at 0, so a new particle draws as a point-sized quad until setSize or a step
// fills them. The default colour drifts from white towards red: after one second green is 205 and
// blue 230.
Particle::Particle()
    : position(0, 0, 0), velocity(0, 0, 0), colour(255, 255, 255, 255), width(16), height(16), halfWidth(0),
      halfHeight(0), age(0), widthVelocity(0), heightVelocity(0), lifetime(1), acceleration(0, 0, 0),
      colourVelocity(0, -50, -25, -1), alive(false), immortal(false), variant(0), target(0, 0, 0),
      startSize(0, 0, 0), endSize(0, 0, 0), scrollSpeed(0, 0, 0), endWidth(16), endHeight(16)
{
}

Particle::~Particle() {}

unsigned char colourChannelByte(float value)
{
    // The usual case (a step keeps colours within 0..255): truncation is all there is to do,
    // and the drawing of every particle comes here four times.
    if (value >= 0.0f && value < 256.0f)
        return static_cast<unsigned char>(value);
    // Also safe for values far outside the int range, where a plain cast would be undefined.
    if (!std::isfinite(value))
        return 0;
    // Keeps the low eight bits: 300 becomes 44, and -1.5 is cut to -1 and becomes 255.
    double wrapped = std::fmod(std::trunc(static_cast<double>(value)), 256.0);
    // fmod keeps the sign of its first argument, so a negative value needs one more turn to land
    // in 0..255.
    if (wrapped < 0)
        wrapped += 256.0;
    return static_cast<unsigned char>(wrapped);
}

void Particle::draw(IRenderer* renderer)
{
    // An alpha below 1 would be cut to byte 0, so there is nothing to show.
    if (!renderer || colour.a < 1)
        return;
    renderer->colour4ub(colourChannelByte(colour.r), colourChannelByte(colour.g), colourChannelByte(colour.b),
                        colourChannelByte(colour.a));
    renderer->drawCentredQuad(position.x, position.y, position.z, halfWidth, halfHeight, false);
}

void Particle::appendQuad(std::vector<CentredQuad>& batch) const
{
    if (colour.a < 1)
        return;
    batch.push_back({position.x, position.y, position.z, halfWidth, halfHeight, colourChannelByte(colour.r),
                     colourChannelByte(colour.g), colourChannelByte(colour.b), colourChannelByte(colour.a)});
}

bool Particle::update(float dt)
{
    return advance(dt);
}

void Particle::setSize(float w, float h)
{
    // Only the starting size and the half sizes used for drawing change here. width and height
    // keep their values, and the next step works the half sizes out again from those.
    startSize.setWH(w, h);
    halfWidth = w * 0.5f;
    halfHeight = h * 0.5f;
}

void Particle::setEndSize(float w, float h)
{
    endSize.setWH(w, h);
}

void Particle::setSizeVelocity(float dw, float dh)
{
    widthVelocity = dw;
    heightVelocity = dh;
}

namespace {

// Takes pointers to members and swaps them one by one through a comma fold, so fields of different
// types can go in one call.
template <class T, class... Fields>
void swapFields(T& a, T& b, Fields... fields)
{
    (std::swap(a.*fields, b.*fields), ...);
}

// Goes field by field rather than swapping whole objects, which leaves the text cache of each
// vector in place.
void swapValues(Vector& a, Vector& b)
{
    swapFields(a, b, &Vector::x, &Vector::y, &Vector::z, &Vector::w);
}

void swapValues(RGBAColour& a, RGBAColour& b)
{
    swapFields(a, b, &RGBAColour::r, &RGBAColour::g, &RGBAColour::b, &RGBAColour::a);
}

void swapValues(Dimension& a, Dimension& b)
{
    swapFields(a, b, &Dimension::width, &Dimension::height, &Dimension::depth);
}

} // namespace

// A field added to Particle must be traded here as well.
static_assert(sizeof(Particle) == 320, "swapState trades every field of a particle");

// The lists below group members by type, as each loop variable can hold only one pointer type. The
// size check above is no full guard: the aligned size is a multiple of 64, so a small new field
// may fit into padding without changing it.
void Particle::swapState(Particle& other)
{
    for (auto vector : {&Particle::position, &Particle::velocity, &Particle::acceleration, &Particle::target})
        swapValues(this->*vector, other.*vector);
    for (auto colours : {&Particle::colour, &Particle::colourVelocity})
        swapValues(this->*colours, other.*colours);
    for (auto dimension : {&Particle::startSize, &Particle::endSize, &Particle::scrollSpeed})
        swapValues(this->*dimension, other.*dimension);
    swapFields(*this, other, &Particle::width, &Particle::height, &Particle::halfWidth, &Particle::halfHeight,
               &Particle::widthVelocity, &Particle::heightVelocity, &Particle::age, &Particle::lifetime,
               &Particle::endWidth, &Particle::endHeight, &Particle::alive, &Particle::immortal,
               &Particle::variant);
}
