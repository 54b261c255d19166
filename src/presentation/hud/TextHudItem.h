#pragma once
#include <string>

#include "presentation/hud/HudItem.h"

// A line of text at the item's pen position. Fonts keep their pixel size whatever the window.
class TextHudItem : public HudItem {
public:
    TextHudItem();
    ~TextHudItem() override;

    // In the item's colour, or white over a black shadow when shadow is set.
    void draw(IRenderer* renderer, float dt) override;
    virtual void setText(const std::string& s);
    virtual void setFont(const std::string& name, int size);

    int fontSize;
    std::string fontName;
    std::string text;
    bool shadow;
};
