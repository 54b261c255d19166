#pragma once
#include <string>

#include "core/util/BasicTimer.h"
#include "frontend/gui/Button.h"

// A one-line text entry: letters, digits and spaces are typed in, backspace deletes, and while
// it has the focus a caret blinks after the text. Keys stop here.
class TextBox : public Button {
public:
    TextBox();
    ~TextBox() override;

    void draw(IRenderer* r) override;
    // A click only takes the focus: no sound, nothing fired.
    void onClick(float x, float y, int button) override;
    void keyDown(int sdlKey, int unicode, const std::string& keyName) override;

    // Owners read and write it directly.
    std::string text;
    BasicTimer caretTimer;
    bool caretVisible = false;
};
