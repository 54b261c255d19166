#pragma once
#include <functional>
#include <string>

// Milliseconds from SDL's tick counter, unless a test or tool installs its own source.
float currentTicks();
// An empty function restores the SDL counter.
void setTickSource(std::function<float()> source);

// Times in milliseconds. now - start is the time since reset, now - last the last step.
class BasicTimer {
public:
    BasicTimer();
    virtual ~BasicTimer();

    void reset();
    void tick();
    // Remembers the last tick, not a fresh reading.
    void pause();
    // Shifts start and last so the paused time never shows up.
    void resume();
    // "start,now,last,interval,running", with enough digits to restore the times exactly.
    std::string toString() const;
    // Restores the fields (given five or more pieces) and always rebases on the current ticks.
    void fromString(const std::string& text);

    float start;
    float now;
    float last;
    float interval;
    bool running;
    float pauseTime;
    bool paused;
};
