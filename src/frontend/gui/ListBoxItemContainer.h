#pragma once
#include "frontend/gui/GUIComponent.h"

class ListBoxItem;

// The scrolled child of a list box that holds its rows and remembers the selected one.
class ListBoxItemContainer : public GUIComponent {
public:
    ListBoxItemContainer();
    ~ListBoxItemContainer() override;

    // Deselects the previous row and tells the list box, which fires "selchange".
    virtual void select(ListBoxItem* item);

    // Not owned: the row is a child.
    ListBoxItem* selected = nullptr;
};
