/*
 * Runs the title scene as a blocking loop: play starts the timer and repeats step until running
 * turns false. Each step first corrects alpha and the fade direction, then moves alpha by the
 * frame time, and only then draws, so draw can meet a value just outside 0 to 255.
 */
#include "frontend/menus/GameLogoScene.h"

#include <GL/gl.h>

#include "core/app/Game.h"
#include "frontend/gui/GUIEnvironment.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/IRenderer.h"

GameLogoScene::GameLogoScene() {}

void GameLogoScene::play()
{
    running = true;
    timer.start = timer.now = timer.last = 0;
    timer.paused = false;
    timer.pauseTime = 0;
    timer.interval = 1000;
    timer.running = true;
    timer.start = timer.now = timer.last = currentTicks();

    glClearColor(0, 0, 0, 0);
    while (running)
        step();
}

void GameLogoScene::step()
{
    beginFrame();
    // Tested before the correction below, which sets alpha to 0 and clears fadingOut and so would
    // hide the end. The frame is still finished, so beginFrame and endFrame stay paired.
    if (alpha < 0 && fadingOut)
        running = false;
    if (alpha > 255) {
        alpha = 255;
        fadingOut = true;
    }
    if (alpha < 0) {
        alpha = 0;
        fadingOut = false;
    }
    BasicTimer* gameTimer = gameInstance.getTimer();
    // The step length comes from the game's timer in milliseconds, not from this scene's own: 50
    // ms gives 0.05 and moves alpha by 4.
    float dt = (gameTimer->now - gameTimer->last) / 1000.0f;
    if (fadingOut)
        alpha -= 80 * dt;
    else
        alpha += 80 * dt;

    IRenderer* r = guiRenderer();
    if (r)
        r->begin2D();
    draw();
    if (r)
        r->end2D();
    endFrame();
}

void GameLogoScene::draw()
{
    IRenderer* r = guiRenderer();
    if (!r)
        return;
    FontRenderer* fonts = r->fontRenderer();
    int w = r->screenWidth();
    int h = r->screenHeight();
    if (fonts)
        fonts->selectFont("vera", 24);
    r->enableTexturing(true);
    if (elapsed <= 0)
        return;
    // Alpha 258 cast straight to a byte would be 2, and -2 would be 254, a visible flash at either
    // end of the fade.
    float limited = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
    unsigned char a = static_cast<unsigned char>(static_cast<int>(limited));

    r->colour4ub(255, 205, 22, a);
    textX = static_cast<float>(w / 2 - 200);
    textY = static_cast<float>(h / 2 + 20);
    drawTextLine("Cordwisp Software Presents");

    // The line before left the colour opaque white, so the fade's alpha has to be given again.
    r->colour4ub(255, 255, 255, a);
    textX = static_cast<float>(w / 2 - 100);
    textY = static_cast<float>(h / 2 - 20);
    drawTextLine("Brontavurex");
}

void GameLogoScene::drawTextLine(const std::string& text)
{
    IRenderer* r = guiRenderer();
    if (!r)
        return;
    if (FontRenderer* fonts = r->fontRenderer())
        fonts->drawText(textX, textY, text);
    r->colour3ub(255, 255, 255);
    // Y points up here, so subtracting moves down a line.
    textY -= 20;
}
