#pragma once
#include "frontend/gui/ActionListener.h"

class NewAdventureMenu;

// "ok" begins the chosen adventure; "selchange" shows the selected one's description.
class NewAdventureMenuListener : public ActionListener {
public:
    explicit NewAdventureMenuListener(NewAdventureMenu* owner);
    ~NewAdventureMenuListener() override;
    void actionPerformed(const std::string& command, GUIComponent* source) override;

    // Not owned.
    NewAdventureMenu* owner = nullptr;
};
