/*
 * Implements the widget factory interface with one override per widget type. It adds no fields, so
 * calls do not affect one another through this class.
 */
#pragma once
#include "frontend/gui/IGUIFactory.h"

class DefaultGUIFactory : public IGUIFactory {
public:
    DefaultGUIFactory();
    ~DefaultGUIFactory() override;
    Button* createButton() override;
    Label* createLabel() override;
    Clock* createClock() override;
    Frame* createFrame() override;
    KeyBindBox* createKeyBindBox() override;
    Picture* createPicture() override;
    Slider* createSlider() override;
    TextArea* createTextArea() override;
    ValueBox* createValueBox() override;
    TransFrame* createTransFrame() override;
};
