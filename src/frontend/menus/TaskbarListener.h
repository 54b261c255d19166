#pragma once
#include "frontend/gui/ActionListener.h"

// The taskbar's buttons: "mainmenu", "options" and "resume".
class TaskbarListener : public ActionListener {
public:
    ~TaskbarListener() override;
    void actionPerformed(const std::string& command, GUIComponent* source) override;
};
