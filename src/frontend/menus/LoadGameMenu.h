#pragma once
#include "frontend/gui/Frame.h"

class Button;
class Label;
class ListBox;
class ListBoxItem;
class LoadGameMenuListener;
class Picture;

// "Load Game": the save games in "saves/", the selected one's thumbnail and name, and a button
// that loads it.
class LoadGameMenu : public Frame {
public:
    LoadGameMenu();
    ~LoadGameMenu() override;

    // Back to the default picture and no selection; the list read again from "saves/".
    void onShow() override;
    virtual void showThumbnail(ListBoxItem* row);
    // The caption names the save file that could not be loaded, the line below the button why.
    void showLoadFailure(const std::string& name, const std::string& reason);

    Button* loadButton = nullptr;
    // Owned.
    LoadGameMenuListener* listener = nullptr;
    ListBox* saveList = nullptr;
    Picture* thumbnail = nullptr;
    Label* infoLabel = nullptr;
    // Why the last load was refused; empty otherwise. Wrapped under the button.
    Label* reasonLabel = nullptr;
};
