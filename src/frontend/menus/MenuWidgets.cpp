/*
 * Creates labels and buttons for the menu panels: each helper asks the current factory for a
 * widget, fills it in, attaches it to the parent and returns it for further changes.
 */
#include "frontend/menus/MenuWidgets.h"

#include "frontend/gui/Button.h"
#include "frontend/gui/DefaultGUIFactory.h"
#include "frontend/gui/GUIEnvironment.h"
#include "frontend/gui/GUIManager.h"
#include "frontend/gui/Label.h"

IGUIFactory& menuFactory()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static DefaultGUIFactory fallback;
    GUIManager* manager = guiManager();
    IGUIFactory* factory = manager ? manager->getFactory() : nullptr;
    return factory ? *factory : fallback;
}

Label* addMenuLabel(GUIComponent* parent, const std::string& text, float x, float y, float w, float h)
{
    Label* label = menuFactory().createLabel();
    // A factory may return null; the plain widget then takes its place, so callers need no null
    // check.
    if (!label)
        label = new Label();
    label->text = text;
    label->fontName = "vera";
    label->fontSize = 12;
    label->shadowed = true;
    label->setBounds(x, y, w, h);
    parent->addChild(label);
    return label;
}

Button* addMenuButton(GUIComponent* parent, const std::string& caption, const std::string& command,
                      ActionListener* listener, float x, float y, float w, float h)
{
    Button* button = menuFactory().createButton();
    if (!button)
        button = new Button();
    button->setBounds(x, y, w, h);
    button->label = caption;
    button->command = command;
    // A null listener is allowed and leaves the button without one.
    if (listener)
        button->addActionListener(listener);
    parent->addChild(button);
    return button;
}
