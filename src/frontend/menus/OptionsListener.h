#pragma once
#include "frontend/gui/ActionListener.h"

// The options menu's buttons: open the video, sound or controls panel.
class OptionsListener : public ActionListener {
public:
    ~OptionsListener() override;
    void actionPerformed(const std::string& command, GUIComponent* source) override;
};
