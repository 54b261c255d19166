#pragma once

class Button;
class Clock;
class Label;
class Picture;
class TransFrame;

// Menus create their common widgets through the GUI manager's factory. Every create gives a new
// widget made with its default constructor, owned by the caller.
class IGUIFactory {
public:
    virtual ~IGUIFactory();
    virtual Button* createButton() = 0;
    virtual Label* createLabel() = 0;
    virtual Clock* createClock() = 0;
    virtual Picture* createPicture() = 0;
    virtual TransFrame* createTransFrame() = 0;
};
