#pragma once
#include "frontend/gui/IGUIFactory.h"

class DefaultGUIFactory : public IGUIFactory {
public:
    DefaultGUIFactory();
    ~DefaultGUIFactory() override;
    Button* createButton() override;
    Label* createLabel() override;
    Clock* createClock() override;
    Picture* createPicture() override;
    TransFrame* createTransFrame() override;
};
