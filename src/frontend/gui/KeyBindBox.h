#pragma once
#include <string>

#include "frontend/gui/Button.h"

class KeyBindBoxListener;

// Shows the keys bound to one command ("caption : first or second") and, after a click, binds
// the next key pressed or mouse button clicked on it in place of the first key shown. ESCAPE
// leaves capture without a change; the backquote and nameless keys are refused.
class KeyBindBox : public Button {
public:
    KeyBindBox();
    ~KeyBindBox() override;

    void draw(IRenderer* r) override;
    void onClick(float x, float y, int button) override;
    void keyDown(int sdlKey, int unicode, const std::string& keyName) override;

    // The first two keys, in key order, whose bind is bindCommand (letter case aside).
    virtual void refreshLabel();
    // Unbinds the first key shown and binds keyName (lower-cased) to bindCommand.
    virtual void bindKey(const std::string& keyName);
    void formatBindText(const std::string& key);

    std::string caption;
    std::string firstKey;
    std::string secondKey;
    std::string displayText;
    std::string bindCommand;
    bool capturing = false;
    // Not owned.
    KeyBindBoxListener* listener = nullptr;
};
