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

    // Adds the window's size to the resolutions when the display does not list it, in place
    // of the size added for an earlier window.
    void offerWindowSize(int width, int height);

    // "1024 x 768"
    static std::string formatResolution(int width, int height);

    ValueBox* resolutionBox = nullptr;
    ValueBox* fullScreenBox = nullptr;
    ValueBox* vsyncBox = nullptr;
    Button* applyButton = nullptr;
    Label* messageLabel = nullptr;
    // The window's own size when the display lists it as no full-screen mode, offered among
    // the listed ones; empty when the window has a listed size.
    std::string windowMode;
    // Owned.
    VideoListener* listener = nullptr;
};
