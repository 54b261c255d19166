#pragma once
#include <string>
#include <vector>

#include "frontend/gui/GUIComponent.h"

class FontRenderer;

// One line of text, flush left and centred vertically; or, wrapped, the text broken into lines
// of the label's width, drawn down from its top.
class Label : public GUIComponent {
public:
    Label();
    ~Label() override;
    void draw(IRenderer* r) override;

    std::string text;
    // With no font of this name and size the font selected before stays in use.
    std::string fontName;
    int fontSize = 12;
    bool shadowed = false;
    // A message that may be longer than a line: lines that do not fit the height are left out.
    bool wrapped = false;
    static constexpr float wrappedLineHeight = 16;
    // The lines last drawn while wrapped.
    std::vector<std::string> lines;

private:
    std::string wrappedText;
    float wrappedWidth = -1;
    float wrappedHeight = -1;
    FontRenderer* wrappedFonts = nullptr;
    std::string wrappedFontName;
    int wrappedFontSize = 0;
};
