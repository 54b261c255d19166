#include "frontend/gui/TextView.h"

#include "frontend/gui/Scrollbar.h"
#include "frontend/gui/ScrolledView.h"
#include "frontend/gui/TextContainer.h"

TextView::TextView()
{
    x = 64;
    y = 364;
    w = 160;
    h = 100;
    container = new TextContainer();
    scrollbar = new Scrollbar();
    addChildAtPosition(container);
    addChildAtPosition(scrollbar);
}

TextView::~TextView() {}

void TextView::moveBy(float dx, float dy)
{
    if (visible)
        GUIComponent::moveBy(dx, dy);
}

void TextView::setBounds(float nx, float ny, float nw, float nh)
{
    setPosition(nx, ny);
    setSize(nw, nh);
    scrollbar->setBounds(x + w - 20, y, 20, h);
    container->setBounds(x, y, w - 20, container->h);
}

void TextView::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    drawScrolledView(r, this);
}

void TextView::onClick(float mx, float my, int button)
{
    if (button == 4 || button == 5)
        scrollbar->onClick(mx, my, button);
}

void TextView::scrollBy(float dx, float dy)
{
    scrollContents(this, container, dy);
}

void TextView::setText(const std::string& text)
{
    container->setText(text);
}

void TextView::appendText(const std::string& text)
{
    container->appendText(text);
}

void TextView::appendAndLayout(char c)
{
    container->text += c;
    container->layoutText();
}

TextContainer* TextView::getContainer()
{
    return container;
}
