/*
 * Makes each widget with its default constructor and returns it as a raw pointer. The factory
 * keeps no record of what it made and never deletes it, so the receiver has to arrange ownership.
 */
#include "frontend/gui/DefaultGUIFactory.h"

#include <new>

#include "frontend/gui/Button.h"
#include "frontend/gui/Clock.h"
#include "frontend/gui/Frame.h"
#include "frontend/gui/KeyBindBox.h"
#include "frontend/gui/Label.h"
#include "frontend/gui/Picture.h"
#include "frontend/gui/Slider.h"
#include "frontend/gui/TextArea.h"
#include "frontend/gui/TransFrame.h"
#include "frontend/gui/ValueBox.h"

DefaultGUIFactory::DefaultGUIFactory() {}

DefaultGUIFactory::~DefaultGUIFactory() {}

Button* DefaultGUIFactory::createButton()
{
    // The nothrow form returns null when the widget's own block cannot be allocated, so callers
    // must check the result. An exception from the constructor, for instance while a string member
    // allocates, still propagates.
    return new (std::nothrow) Button();
}

Label* DefaultGUIFactory::createLabel()
{
    return new (std::nothrow) Label();
}

Clock* DefaultGUIFactory::createClock()
{
    return new (std::nothrow) Clock();
}

Frame* DefaultGUIFactory::createFrame()
{
    return new (std::nothrow) Frame();
}

KeyBindBox* DefaultGUIFactory::createKeyBindBox()
{
    return new (std::nothrow) KeyBindBox();
}

Picture* DefaultGUIFactory::createPicture()
{
    return new (std::nothrow) Picture();
}

Slider* DefaultGUIFactory::createSlider()
{
    return new (std::nothrow) Slider();
}

TextArea* DefaultGUIFactory::createTextArea()
{
    return new (std::nothrow) TextArea();
}

ValueBox* DefaultGUIFactory::createValueBox()
{
    return new (std::nothrow) ValueBox();
}

TransFrame* DefaultGUIFactory::createTransFrame()
{
    return new (std::nothrow) TransFrame();
}
