#pragma once
#include <map>
#include <string>

#include "core/util/Vector.h"
#include "gameplay/GameBody.h"

class IRenderer;

// A line of text written into the level in place of the body's polygon.
class TextBody : public GameBody {
public:
    TextBody();
    // Only for the factory's prototype.
    explicit TextBody(const std::string& typeName);
    ~TextBody() override;

    Body* newInstance() const override;
    // GameBody's names, then "text", "font", "size" and "shadow" (true only for exactly "true").
    void setParams(const std::map<std::string, std::string>& params) override;
    // The text starts at the polygon's left edge, centred on its vertical middle.
    void init() override;
    bool isCustomDrawn() override;
    void drawCustom(IRenderer* renderer) override;

    Vector textOrigin;
    std::string text;
    std::string font;
    int size;
    bool shadow;
    // A font the renderer has not loaded is reported once.
    bool reportedFont = false;
};
