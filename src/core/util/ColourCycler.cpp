/*
 * Moves a value by speed times dt and reverses it past either limit. The setters store what they
 * are given without checking it against the limits.
 */
#include "core/util/ColourCycler.h"

ColourCycler::ColourCycler() : min(0), max(255), current(0), speed(50), rising(true) {}

ColourCycler::~ColourCycler() = default;

void ColourCycler::setMin(float value) { min = value; }
void ColourCycler::setMax(float value) { max = value; }
void ColourCycler::setCurrent(float value) { current = value; }
void ColourCycler::setRising(bool value) { rising = value; }
float ColourCycler::getCurrent() const { return current; }
void ColourCycler::setSpeed(float value) { speed = value; }

void ColourCycler::update(float dt)
{
    if (rising) {
        current += speed * dt;
        // From 250 at speed 50, a dt of 0.2 reaches 260, which is cut to 255; the overshoot is not
        // carried back.
        if (current > max) {
            current = max;
            rising = false;
        }
    } else {
        current -= speed * dt;
        if (current < min) {
            current = min;
            rising = true;
        }
    }
}
