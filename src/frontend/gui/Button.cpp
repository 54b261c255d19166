/*
 * Paints a face and caption from the hover and pressed state, and turns a click into a sound plus
 * a fired command. Key events are not used here but passed up the parent chain.
 */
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
    // The pressed tint needs hover too: a held button with the pointer elsewhere gets the plain
    // grey 125 face.
    if (hover && pressed)
        drawFace(r, 64, 131, 255);
    else if (hover)
        drawFace(r, 162, 162, 162);
    else
        drawFace(r, 125, 125, 125);
    // Must follow drawFace, which sets the colour to its own tint; drawCaption uses whatever
    // colour is current.
    if (hover)
        r->colour3ub(0, 0, 0);
    else
        r->colour3ub(255, 255, 255);
    drawCaption(r, label);
    GUIComponent::draw(r);
}

void Button::drawFace(IRenderer* r, unsigned char red, unsigned char green, unsigned char blue)
{
    r->enableTexturing(true);
    r->bindTextureNoClamp("data/gui/bg.png");
    r->colour3ub(red, green, blue);
    r->drawTexturedQuad(x, y, 0, w, h);
    r->enableTexturing(false);
    drawBevel(r);
}

void Button::drawCaption(IRenderer* r, const std::string& text)
{
    r->enableTexturing(true);
    if (FontRenderer* fonts = r->fontRenderer())
        fonts->selectFont("vera", 12);
    drawText(r, text, "vera", x, y, w, h);
}

void Button::onClick(float mx, float my, int button)
{
    // Sound is optional: without guiSound the command still fires.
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
