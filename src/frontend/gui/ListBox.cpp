/*
 * Keeps each row in two places that must agree: items gives the order and index, while the
 * container has the row as a child and grows 20 pixels taller for it. The inherited scrolling
 * works from that height. The selection is also held twice, as the container's pointer and as a
 * flag on the row. A click reaches the list through the container and a call through select, and
 * both end in "selchange".
 */
#include "frontend/gui/ListBox.h"

#include <algorithm>

#include "frontend/gui/ListBoxColumn.h"
#include "frontend/gui/ListBoxItem.h"
#include "frontend/gui/ListBoxItemContainer.h"
#include "frontend/gui/Scrollbar.h"

ListBox::ListBox()
{
    container = new ListBoxItemContainer();
    adopt(container);
}

ListBox::~ListBox()
{
    for (ListBoxColumn* column : columns)
        delete column;
    columns.clear();
    items.clear();
}

void ListBox::setBounds(float nx, float ny, float nw, float nh)
{
    setPosition(nx, ny);
    setSize(nw, nh);
    // Needs the new position and size already set, since placeParts reads them; three rows make
    // the contents 60 high.
    placeParts(rowHeight * items.size());
    for (ListBoxItem* item : items)
        item->w = w - 20;
}

void ListBox::addItem(const std::string& text)
{
    ListBoxItem* item = new ListBoxItem();
    item->setText(text);
    addItemComponent(item);
}

void ListBox::addItemComponent(ListBoxItem* item)
{
    if (!item)
        return;
    // The count is read before the push, so the first row gets offset 0 and the third 40.
    item->setBounds(0, rowHeight * items.size(), w - 20, rowHeight);
    items.push_back(item);
    container->addChild(item);
    container->h += rowHeight;
}

void ListBox::clear()
{
    // The pointers in items are stale from here until the clear below.
    for (ListBoxItem* item : items) {
        container->removeChild(item, true);
        container->h -= rowHeight;
    }
    items.clear();
    container->selected = nullptr;
    // A fresh list starts at the top, with its grabber there too.
    placeParts(0);
}

void ListBox::removeItem(int index)
{
    if (index < 0 || index >= static_cast<int>(items.size()))
        return;
    ListBoxItem* item = items[index];
    // Dropped before the row goes, because the next selection writes to the old row through this
    // pointer.
    if (container->selected == item)
        container->selected = nullptr;
    items.erase(items.begin() + index);
    container->removeChild(item, true);
    container->h -= rowHeight;
    // Close the gap: every row below moves up by one row.
    for (size_t i = index; i < items.size(); ++i)
        items[i]->translate(0, rowHeight);
}

int ListBox::getSelectedIndex()
{
    ListBoxItem* chosen = container->selected;
    if (!chosen)
        return -1;
    // Compared by pointer, so rows with equal text stay distinct.
    auto it = std::find(items.begin(), items.end(), chosen);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void ListBox::select(int index)
{
    if (index < 0 || index >= static_cast<int>(items.size()))
        return;
    // Cleared before the new flag is set, so choosing the selected row again leaves it
    // highlighted.
    if (container->selected)
        container->selected->selected = false;
    ListBoxItem* item = items[index];
    container->selected = item;
    item->selected = true;
    fireAction("selchange", this);
}

ListBoxItem* ListBox::getSelected()
{
    return container->selected;
}

void ListBox::addColumn(const std::string& name, int width)
{
    addColumnObject(new ListBoxColumn(name, width));
}

void ListBox::addColumnObject(ListBoxColumn* column)
{
    if (column)
        columns.push_back(column);
}

void ListBox::fireSelectionChanged(ListBoxItem* item)
{
    fireAction("selchange", this);
}
