/*
 * Draws a bar with the local time, using its timer to decide when the text is formatted again.
 * There is no separate update step, so a hidden clock keeps its old text until it is next drawn.
 */
#include "frontend/gui/Clock.h"

#include <ctime>

#include "presentation/render/FontRenderer.h"
#include "presentation/render/IRenderer.h"

Clock::Clock()
{
    x = 64;
    y = 64;
    w = 100;
    h = 32;
}

Clock::~Clock() {}

static std::string timeOfDayText()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[16];
    // Writes nine characters such as " 09:05:07" plus the terminator, so 10 of the 16 bytes are
    // used.
    std::strftime(buffer, sizeof buffer, " %H:%M:%S", &local);
    return buffer;
}

void Clock::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    timer.last = timer.now;
    timer.now = currentTicks();
    // Until interval ticks have passed since start, the previous string is drawn again.
    if (timer.now - timer.start >= timer.interval) {
        timer.running = true;
        timer.start = timer.now = timer.last = currentTicks();
        text = timeOfDayText();
    }
    r->enableTexturing(true);
    r->bindTextureNoClamp("data/gui/bg.png");
    r->colour3ub(128, 128, 128);
    r->drawTexturedQuad(x, y, 0, w, h);
    drawBevel(r);
    r->colour3ub(255, 255, 255);
    r->enableTexturing(true);
    if (FontRenderer* fonts = r->fontRenderer())
        fonts->selectFont("vera", 12);
    drawText(r, text, "vera", x, y, w, h);
    GUIComponent::draw(r);
}
