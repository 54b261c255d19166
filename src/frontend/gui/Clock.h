#pragma once
#include <string>

#include "core/util/BasicTimer.h"
#include "frontend/gui/GUIComponent.h"

// The time of day, " hh:mm:ss", on a small grey bar; the text is rebuilt at every draw.
class Clock : public GUIComponent {
public:
    Clock();
    ~Clock() override;
    void draw(IRenderer* r) override;

    std::string text;
    BasicTimer timer;
};
