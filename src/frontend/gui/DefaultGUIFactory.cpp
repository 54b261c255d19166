#include "frontend/gui/DefaultGUIFactory.h"

#include <new>

#include "frontend/gui/Button.h"
#include "frontend/gui/Clock.h"
#include "frontend/gui/Label.h"
#include "frontend/gui/Picture.h"
#include "frontend/gui/TransFrame.h"

DefaultGUIFactory::DefaultGUIFactory() {}

DefaultGUIFactory::~DefaultGUIFactory() {}

Button* DefaultGUIFactory::createButton()
{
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

Picture* DefaultGUIFactory::createPicture()
{
    return new (std::nothrow) Picture();
}

TransFrame* DefaultGUIFactory::createTransFrame()
{
    return new (std::nothrow) TransFrame();
}
