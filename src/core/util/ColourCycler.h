#pragma once

// A value bouncing between min and max at `speed` units per second (flashing, fading).
class ColourCycler {
public:
    ColourCycler();
    virtual ~ColourCycler();

    virtual void setMin(float value);
    virtual void setMax(float value);
    // Moves one way per call; turns only after passing a limit, not on reaching it.
    virtual void update(float dt);
    virtual void setCurrent(float value);
    virtual void setRising(bool value);
    virtual float getCurrent() const;
    virtual void setSpeed(float value);

    float min;
    float max;
    float current;
    float speed;
    bool rising;
};
