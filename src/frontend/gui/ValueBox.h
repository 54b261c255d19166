#pragma once
#include <string>
#include <vector>

#include "frontend/gui/Button.h"

// A button that steps through its values, wrapping after the last, and shows
// "caption : value". A click fires nothing: owners read `value` when they need it.
class ValueBox : public Button {
public:
    ValueBox();
    ~ValueBox() override;

    void draw(IRenderer* r) override;
    // Any button, the wheel included; a box without values only ticks.
    void onClick(float x, float y, int button) override;

    // The box shows its first value again after every addition.
    virtual void addValue(const std::string& value);
    // Exact match; an unknown value changes nothing.
    virtual void setValue(const std::string& value);
    virtual void selectNext();

    std::vector<std::string> values;
    // Index into values; -1 while there are none.
    int current = -1;
    // Set directly by the owner, before the values.
    std::string caption;
    std::string value;
    std::string displayText;

private:
    void show(int index);
};
