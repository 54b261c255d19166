#pragma once
#include <string>
#include <vector>

#include "frontend/gui/Frame.h"

class Adventure;
class Button;
class Label;
class ListBox;
class ListBoxItem;
class NewAdventureMenuListener;
class TextBox;
class TextView;

// "Choose Adventure": the adventures found in "data/adventures/", the selected one's
// description, the save name the run will use and "Begin!", which loads the first level.
class NewAdventureMenu : public Frame {
public:
    NewAdventureMenu();
    ~NewAdventureMenu() override;

    // Lists the adventures again from disk, selects the first and proposes a free save name.
    void onShow() override;
    // Checks the save name and starts the selected adventure.
    virtual void begin();
    virtual void showAdventure(ListBoxItem* item);
    virtual void deleteAdventures();

    // The first of save001 .. save999 with no save file yet; save999 when all are taken.
    static std::string proposeSaveName();

    Button* beginButton = nullptr;
    Label* saveNameLabel = nullptr;
    TextBox* saveNameBox = nullptr;
    Label* messageLabel = nullptr;
    // Owned.
    NewAdventureMenuListener* listener = nullptr;
    ListBox* adventureList = nullptr;
    // Owned; one per row, in row order.
    std::vector<Adventure*> adventures;
    TextView* descriptionView = nullptr;
};
