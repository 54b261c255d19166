#include "frontend/gui/Button.h"

#include "frontend/gui/GUIManager.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/IRenderer.h"
#include "presentation/sound/ISound.h"

Button::Button()
{
    x = 64;
    y = 64;
    w = 100;
    h = 32;
}

Button::~Button() {}

void Button::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    r->enableTexturing(true);
    r->bindTextureNoClamp("data/gui/bg.png");
    if (hover && pressed)
        r->colour3ub(64, 131, 255);
    else if (hover)
        r->colour3ub(162, 162, 162);
    else
        r->colour3ub(125, 125, 125);
    r->drawTexturedQuad(x, y, 0, w, h);
    r->enableTexturing(false);
    drawBevel(r);
    if (hover)
        r->colour3ub(0, 0, 0);
    else
        r->colour3ub(255, 255, 255);
    r->enableTexturing(true);
    if (FontRenderer* fonts = r->fontRenderer())
        fonts->selectFont("vera", 12);
    drawText(r, label, "vera", x, y, w, h);
    GUIComponent::draw(r);
}

void Button::onClick(float mx, float my, int button)
{
    if (guiSound)
        guiSound->playFile(clickSound, 0, 100);
    fireAction(command, this);
}

void Button::keyDown(int sdlKey, int unicode, const std::string& keyName)
{
    // A button is always inside something; one that is not simply drops the key.
    if (parent)
        parent->keyDown(sdlKey, unicode, keyName);
}

void Button::keyUp(int sdlKey, int unicode, const std::string& keyName)
{
    if (parent)
        parent->keyUp(sdlKey, unicode, keyName);
}
