#pragma once
#include <string>
#include <vector>

#include "frontend/gui/ScrolledView.h"

class ListBoxColumn;
class ListBoxItem;
class ListBoxItemContainer;

// A scrolling list of one-line rows, 20 pixels apart, with a scroll bar on the right. Every
// selection fires "selchange" with the list box as source; listeners ask getSelected. The wheel
// scrolls the list over the bar and over a part of the list that no row covers.
class ListBox : public ScrolledView {
public:
    static constexpr float rowHeight = 20;

    ListBox();
    // Deletes the columns; rows, container and bar go with the children.
    ~ListBox() override;

    // Also brings the rows and the grabber back to the top.
    void setBounds(float x, float y, float w, float h) override;

    virtual void addItem(const std::string& text);
    // Takes the row over.
    virtual void addItemComponent(ListBoxItem* item);
    // No rows, no selection, and back to the top.
    virtual void clear();
    // The rows below close up; removing the selected row leaves nothing selected.
    virtual void removeItem(int index);
    // -1 when nothing is selected.
    virtual int getSelectedIndex();
    // Ignores an index outside the rows; selecting the selected row fires again.
    virtual void select(int index);
    virtual ListBoxItem* getSelected();
    virtual void addColumn(const std::string& name, int width);
    virtual void addColumnObject(ListBoxColumn* column);
    virtual void fireSelectionChanged(ListBoxItem* item);

    // Top to bottom; the rows are children of the container, which deletes them.
    std::vector<ListBoxItem*> items;
    ListBoxItemContainer* container = nullptr;
    std::vector<ListBoxColumn*> columns;
};
