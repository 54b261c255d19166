#pragma once
#include "frontend/gui/ActionListener.h"

// The controls menu's tabs: "movement", "weaps" and "weaps2" show one page each.
class ControlsListener : public ActionListener {
public:
    ~ControlsListener() override;
    void actionPerformed(const std::string& command, GUIComponent* source) override;
};
