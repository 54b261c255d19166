#pragma once

class Button;
class Clock;
class Frame;
class KeyBindBox;
class Label;
class Picture;
class Slider;
class TextArea;
class TransFrame;
class ValueBox;

// Menus create their common widgets through the GUI manager's factory. Every create gives a new
// widget made with its default constructor, owned by the caller (null when memory runs out).
class IGUIFactory {
public:
    virtual ~IGUIFactory();
    virtual Button* createButton() = 0;
    virtual Label* createLabel() = 0;
    virtual Clock* createClock() = 0;
    virtual Frame* createFrame() = 0;
    virtual KeyBindBox* createKeyBindBox() = 0;
    virtual Picture* createPicture() = 0;
    virtual Slider* createSlider() = 0;
    virtual TextArea* createTextArea() = 0;
    virtual ValueBox* createValueBox() = 0;
    virtual TransFrame* createTransFrame() = 0;
};
