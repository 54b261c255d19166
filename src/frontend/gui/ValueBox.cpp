/*
 * Cycles through a list of strings on each click and draws the current one behind its caption.
 * Every change of selection goes through show, which keeps current, value and displayText in step.
 */
#include "frontend/gui/ValueBox.h"

#include "frontend/gui/GUIManager.h"
#include "presentation/render/IRenderer.h"
#include "presentation/sound/ISound.h"

ValueBox::ValueBox() {}

ValueBox::~ValueBox() {}

// The index must lie within values; callers check it. Caption "Speed" and value "Fast" give "Speed
// : Fast", an empty caption just "Fast".
void ValueBox::show(int index)
{
    current = index;
    value = values[index];
    displayText = caption;
    if (!displayText.empty())
        displayText += " : ";
    displayText += value;
}

void ValueBox::addValue(const std::string& v)
{
    values.push_back(v);
    // Goes back to the first value, so setValue has to follow the last addition.
    show(0);
}

void ValueBox::setValue(const std::string& v)
{
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == v) {
            show(static_cast<int>(i));
            return;
        }
}

void ValueBox::selectNext()
{
    if (values.empty())
        return;
    int next = current + 1;
    // With three values, index 2 leads to 3, which wraps to 0.
    if (next < 0 || next >= static_cast<int>(values.size()))
        next = 0;
    show(next);
}

void ValueBox::onClick(float mx, float my, int button)
{
    if (guiSound)
        guiSound->playFile("data/sounds/gui/MouseTick.wav", 0, 100);
    selectNext();
}

void ValueBox::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    if (hover)
        drawFace(r, 162, 162, 162);
    else
        drawFace(r, 125, 125, 125);
    // Unlike a button's caption the text stays white under the mouse.
    r->colour3ub(255, 255, 255);
    drawCaption(r, displayText);
    GUIComponent::draw(r);
}
