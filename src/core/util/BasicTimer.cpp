/*
 * Keeps float millisecond stamps read through one replaceable tick source that every timer shares.
 * Ticking moves now into last, and resuming shifts the stamps past the break. Loading keeps only
 * the differences between the saved stamps and lays them against the current ticks.
 */
#include "core/util/BasicTimer.h"

#include <SDL/SDL.h>

#include <cstdlib>
#include <limits>
#include <sstream>
#include <vector>

#include "core/util/StringUtil.h"

static float sdlTicks()
{
    return static_cast<float>(SDL_GetTicks());
}

static std::function<float()>& tickSource()
{
    // Built on the first call, so a reading taken during static initialisation already finds a
    // source.
    static std::function<float()> source(sdlTicks);
    return source;
}

float currentTicks()
{
    return tickSource()();
}

void setTickSource(std::function<float()> source)
{
    tickSource() = source ? std::move(source) : std::function<float()>(sdlTicks);
}

BasicTimer::BasicTimer()
    : start(0), now(0), last(0), interval(0), running(true), pauseTime(0), paused(false)
{
}

BasicTimer::~BasicTimer() = default;

void BasicTimer::reset()
{
    running = true;
    start = now = last = currentTicks();
}

void BasicTimer::tick()
{
    last = now;
    now = currentTicks();
}

void BasicTimer::pause()
{
    pauseTime = now;
    paused = true;
}

void BasicTimer::resume()
{
    // Without a matching pause, pauseTime is stale and would throw start and last off.
    if (!paused)
        return;
    paused = false;
    float t = currentTicks();
    // With start 100, a pause at 400 and a resume at 1000, start becomes 700, so the elapsed time
    // is still 300.
    start = t - (pauseTime - start);
    now = t;
    last = t - (pauseTime - last);
}

std::string BasicTimer::toString() const
{
    // Tick counts run to seven digits and more; six significant digits would lose them.
    std::ostringstream out;
    out.precision(std::numeric_limits<float>::max_digits10);
    out << start << ',' << now << ',' << last << ',' << interval << ',' << boolToString(running);
    return out.str();
}

void BasicTimer::fromString(const std::string& text)
{
    std::vector<std::string> pieces;
    tokenize(text, ",", pieces);
    if (pieces.size() >= 5) {
        start = parseLeadingFloat(pieces[0]);
        now = parseLeadingFloat(pieces[1]);
        last = parseLeadingFloat(pieces[2]);
        interval = parseLeadingFloat(pieces[3]);
        running = pieces[4] == "true";
    }
    // Both differences are taken before now is overwritten: "1000,5000,4980,0,true" loaded at tick
    // 200 gives start -3800 and last 180.
    float elapsed = now - start;
    float step = now - last;
    now = currentTicks();
    start = now - elapsed;
    last = now - step;
}
