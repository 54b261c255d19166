#include "frontend/gui/Label.h"

#include "presentation/render/FontRenderer.h"
#include "presentation/render/IRenderer.h"

Label::Label()
{
    x = 64;
    y = 64;
    w = 100;
    h = 32;
}

Label::~Label() {}

void Label::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    r->colour3ub(255, 255, 255);
    if (FontRenderer* fonts = r->fontRenderer()) {
        fonts->selectFont(fontName, fontSize);
        float ty = fonts->centredY(y, h, text);
        r->enableTexturing(true);
        if (shadowed)
            fonts->drawShadowText(x, ty, text);
        else
            fonts->drawText(x, ty, text);
    }
    GUIComponent::draw(r);
}
