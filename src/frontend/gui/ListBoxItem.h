#pragma once
#include <string>

#include "frontend/gui/GUIComponent.h"

// One row of a list box: a text and the owner's data pointer, which the list never looks at.
class ListBoxItem : public GUIComponent {
public:
    ListBoxItem();
    ~ListBoxItem() override;

    // Only while visible.
    void moveBy(float dx, float dy) override;
    void draw(IRenderer* r) override;
    // Any button, the wheel included: ticks and selects the row.
    void onClick(float x, float y, int button) override;

    virtual const std::string& getText();
    virtual void setText(const std::string& text);
    virtual void setData(void* data);
    virtual void* getData();

    std::string text;
    bool selected = false;
    void* data = nullptr;
};
