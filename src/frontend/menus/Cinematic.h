#pragma once
#include <string>

#include "core/util/BasicTimer.h"

// A full-screen sequence with its own frame loop outside the main loop. It advances the Game's
// timer and frame count, draws and swaps, and takes every event off the queue itself.
class Cinematic {
public:
    Cinematic();
    virtual ~Cinematic();

    // Advances the clocks, begins the renderer's frame and drains the events.
    void beginFrame();
    // Swaps and counts the frame.
    void endFrame();
    // Key and mouse-button events end a skippable scene after its first 0.3 s; a quit event
    // ends it and sets the Game's quitting flag; everything else is dropped.
    void pollEvents();

    std::string name;
    bool running = true;
    // Seconds since the scene began.
    float elapsed = 0.0f;
    BasicTimer timer;
    bool skippable = true;
};
