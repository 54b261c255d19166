#pragma once
#include "frontend/gui/ActionListener.h"

class LoadGameMenu;

// "loadgame" loads the selected save; "selchange" shows its thumbnail.
class LoadGameMenuListener : public ActionListener {
public:
    explicit LoadGameMenuListener(LoadGameMenu* owner);
    ~LoadGameMenuListener() override;
    void actionPerformed(const std::string& command, GUIComponent* source) override;

    // Not owned.
    LoadGameMenu* owner = nullptr;
};
