#pragma once

class Body;

// The texture drift shared by every liquid of one kind, so all its pools move in step and the
// phase advances once per clock tick however many of them are drawn.
class LiquidAnimation {
public:
    // A new liquid of the kind restarts the drift from the game time of the next drawing.
    void restart();
    // The phase in radians for the current clock tick.
    float advance();

    // Degrees; below -19 means restarted.
    float angle = -20.0f;
    // The game time at which the angle last moved.
    float lastClock = -1.0f;
};

// What every liquid does to a body touching it: it moves at 0.8 of its speed this step.
void applyLiquidEffect(Body* toucher);
