#pragma once
#include <string>

#include "frontend/gui/Frame.h"

class Button;
class Label;
class ValueBox;
class VideoListener;

// "Video Options": resolution, full screen and vertical sync, switched by "Apply".
class VideoMenu : public Frame {
public:
    VideoMenu();
    ~VideoMenu() override;

    // The boxes show the current mode and "vsync" again.
    void onShow() override;
    // Switches to the mode the boxes show. Without a mode to choose, or when the display
    // refuses the chosen one, the mode in use is kept and messageLabel says so.
    virtual void apply();

    // "1024 x 768"
    static std::string formatResolution(int width, int height);

    ValueBox* resolutionBox = nullptr;
    ValueBox* fullScreenBox = nullptr;
    ValueBox* vsyncBox = nullptr;
    Button* applyButton = nullptr;
    Label* messageLabel = nullptr;
    // Owned.
    VideoListener* listener = nullptr;
};
