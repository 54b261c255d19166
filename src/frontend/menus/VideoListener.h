#pragma once
#include "frontend/gui/ActionListener.h"

// "apply" switches to the video mode the menu's boxes show.
class VideoListener : public ActionListener {
public:
    ~VideoListener() override;
    void actionPerformed(const std::string& command, GUIComponent* source) override;
};
