#pragma once
#include "frontend/gui/KeyBindBoxListener.h"

class ControlsMenu;

// After any row rebinds a key every row shows the binds again, so a key taken from one action
// leaves that action's row at once.
class MyKeyBindBoxListener : public KeyBindBoxListener {
public:
    explicit MyKeyBindBoxListener(ControlsMenu* menu);
    ~MyKeyBindBoxListener() override;
    void bindChanged() override;

    // Not owned.
    ControlsMenu* menu = nullptr;
};
