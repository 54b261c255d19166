#pragma once
#include <string>
#include <vector>

#include "frontend/gui/GUIComponent.h"

class ListBoxColumn;
class ListBoxItem;
class ListBoxItemContainer;
class Scrollbar;

// A scrolling list of one-line rows, 20 pixels apart, with a scroll bar on the right. Every
// selection fires "selchange" with the list box as source; listeners ask getSelected.
class ListBox : public GUIComponent {
public:
    static constexpr float rowHeight = 20;

    ListBox();
    // Deletes the columns; rows, container and bar go with the children.
    ~ListBox() override;

    // Only while visible.
    void moveBy(float dx, float dy) override;
    // Also brings the rows and the grabber back to the top.
    void setBounds(float x, float y, float w, float h) override;
    void draw(IRenderer* r) override;
    // The wheel over a part of the list that no row covers scrolls it.
    void onClick(float x, float y, int button) override;
    // dy is the grabber's downward travel; the rows move up by it in proportion.
    void scrollBy(float dx, float dy) override;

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
    Scrollbar* scrollbar = nullptr;
};
