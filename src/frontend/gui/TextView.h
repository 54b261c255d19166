#pragma once
#include <string>

#include "frontend/gui/ScrolledView.h"

class TextContainer;

// A word-wrapped text in a clipped panel with a scroll bar, scrolled like a list box.
class TextView : public ScrolledView {
public:
    TextView();
    ~TextView() override;

    // Places the text and the bar; the text is wrapped again only when it is next set.
    void setBounds(float x, float y, float w, float h) override;

    virtual void setText(const std::string& text);
    virtual void appendText(const std::string& text);
    virtual void appendAndLayout(char c);
    virtual TextContainer* getContainer();

    TextContainer* container = nullptr;
};
