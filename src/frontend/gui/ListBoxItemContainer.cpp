/*
 * Holds the single selection of a list and reports each choice to the parent list box.
 */
#include "frontend/gui/ListBoxItemContainer.h"

#include "frontend/gui/ListBox.h"
#include "frontend/gui/ListBoxItem.h"

ListBoxItemContainer::ListBoxItemContainer() {}

ListBoxItemContainer::~ListBoxItemContainer()
{
    selected = nullptr;
}

void ListBoxItemContainer::select(ListBoxItem* item)
{
    // A repeated choice keeps its highlight but is still reported.
    if (selected && selected != item)
        selected->selected = false;
    selected = item;
    if (ListBox* list = dynamic_cast<ListBox*>(parent))
        list->fireSelectionChanged(item);
}
