#pragma once
#include <string>
#include <vector>

#include "frontend/gui/GUIComponent.h"

// A text broken into lines that fit the width (font "vera" 12, five pixels of margin on each
// side), drawn in black at 20 pixels per line. Its height is always 20 per line. A word wider
// than a line is cut into lines of its own.
class TextContainer : public GUIComponent {
public:
    static constexpr float lineHeight = 20;

    TextContainer();
    ~TextContainer() override;

    void draw(IRenderer* r) override;
    // Passed to the parent, so a wheel notch over the text scrolls its view.
    void onClick(float x, float y, int button) override;

    virtual void setText(const std::string& text);
    virtual void appendText(const std::string& text);
    virtual void layoutText();
    // For long texts: suspend, set, resume, then lay out once.
    virtual void setLayoutSuspended(bool suspended);

    std::string text;
    std::string drawLine;
    std::vector<std::string> lines;
    bool layoutSuspended = false;
};
