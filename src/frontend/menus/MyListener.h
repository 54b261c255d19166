#pragma once
#include "frontend/gui/ActionListener.h"

// The main menu's buttons: open the load game, new adventure or options panel, or quit.
class MyListener : public ActionListener {
public:
    ~MyListener() override;
    void actionPerformed(const std::string& command, GUIComponent* source) override;
};
