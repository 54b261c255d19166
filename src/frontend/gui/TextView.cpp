/*
 * Passes text on to a single TextContainer, which wraps it and works out its own height; that
 * height is what setBounds places the parts by.
 */
#include "frontend/gui/TextView.h"

#include "frontend/gui/Scrollbar.h"
#include "frontend/gui/TextContainer.h"

TextView::TextView()
{
    container = new TextContainer();
    adopt(container);
}

TextView::~TextView() {}

void TextView::setBounds(float nx, float ny, float nw, float nh)
{
    setPosition(nx, ny);
    setSize(nw, nh);
    placeParts(container->h);
}

void TextView::setText(const std::string& text)
{
    container->setText(text);
}

void TextView::appendText(const std::string& text)
{
    container->appendText(text);
}

// Wraps the whole text again for each character added.
void TextView::appendAndLayout(char c)
{
    container->text += c;
    container->layoutText();
}

TextContainer* TextView::getContainer()
{
    return container;
}
