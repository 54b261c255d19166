#pragma once
#include <string>

#include "frontend/gui/GUIComponent.h"

class Scrollbar;
class TextContainer;

// A word-wrapped text in a clipped panel with a scroll bar, scrolled like a list box.
class TextView : public GUIComponent {
public:
    TextView();
    ~TextView() override;

    // Only while visible.
    void moveBy(float dx, float dy) override;
    // Places the text and the bar; the text is wrapped again only when it is next set.
    void setBounds(float x, float y, float w, float h) override;
    void draw(IRenderer* r) override;
    // The wheel scrolls; other buttons do nothing.
    void onClick(float x, float y, int button) override;
    void scrollBy(float dx, float dy) override;

    virtual void setText(const std::string& text);
    virtual void appendText(const std::string& text);
    virtual void appendAndLayout(char c);
    virtual TextContainer* getContainer();

    TextContainer* container = nullptr;
    Scrollbar* scrollbar = nullptr;
};
