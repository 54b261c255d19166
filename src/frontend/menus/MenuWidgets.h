#pragma once
#include <string>

class ActionListener;
class Button;
class GUIComponent;
class IGUIFactory;
class Label;

// The widget factory of the GUI manager, or a program-wide default one when no manager (or no
// factory) is installed, so a panel can always be built.
IGUIFactory& menuFactory();

// A label in "vera" 12 with a shadow, added to parent at the offset (x, y) from its top-left
// corner, y downwards.
Label* addMenuLabel(GUIComponent* parent, const std::string& text, float x, float y, float w, float h);

// A button from the factory with its caption, command and listener, added like addMenuLabel.
Button* addMenuButton(GUIComponent* parent, const std::string& label, const std::string& command,
                      ActionListener* listener, float x, float y, float w, float h);
