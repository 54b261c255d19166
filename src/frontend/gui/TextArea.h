#pragma once
#include <string>
#include <vector>

#include "frontend/gui/GUIComponent.h"

// A fixed multi-line panel with a built-in scroll track, scrolled by dragging anywhere on it
// with a button held. It shows the sample lines its constructor gives it.
class TextArea : public GUIComponent {
public:
    static constexpr float lineHeight = 16;

    TextArea();
    // Deletes the content and grabber rectangles, which are not children.
    ~TextArea() override;

    // Only while visible.
    void moveBy(float dx, float dy) override;
    void translate(float dx, float dy) override;
    void draw(IRenderer* r) override;
    // Text and grabber move and stop each on its own.
    void mouseMoved(float dx, float dy) override;

    std::vector<std::string> lines;
    // Its top is the scroll position of the text, its height the text's.
    GUIComponent* content = nullptr;
    GUIComponent* grabber = nullptr;
    std::string drawLine;
};
