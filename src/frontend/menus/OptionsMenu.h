#pragma once
#include "frontend/gui/Frame.h"

class Button;
class ControlsMenu;
class OptionsListener;
class SoundMenu;
class VideoMenu;

// Leads to the video, sound and controls panels.
class OptionsMenu : public Frame {
public:
    OptionsMenu();
    ~OptionsMenu() override;

    Button* videoButton = nullptr;
    Button* soundButton = nullptr;
    Button* controlsButton = nullptr;
    // Not owned; set by the main interface.
    VideoMenu* videoMenu = nullptr;
    SoundMenu* soundMenu = nullptr;
    ControlsMenu* controlsMenu = nullptr;
    // Owned.
    OptionsListener* listener = nullptr;
};
