#include "frontend/menus/NewAdventureMenu.h"

#include <tinyxml.h>

#include <cstdio>

#include "core/app/Game.h"
#include "core/resources/FileOps.h"
#include "core/world/Body.h"
#include "frontend/gui/Button.h"
#include "frontend/gui/GUIManager.h"
#include "frontend/gui/Label.h"
#include "frontend/gui/ListBox.h"
#include "frontend/gui/ListBoxItem.h"
#include "frontend/gui/TextBox.h"
#include "frontend/gui/TextContainer.h"
#include "frontend/gui/TextView.h"
#include "frontend/menus/Adventure.h"
#include "frontend/menus/MenuWidgets.h"
#include "frontend/menus/NewAdventureMenuListener.h"

namespace {

const std::size_t maxSaveNameLength = 64;

bool saveExists(const std::string& name)
{
    std::FILE* f = std::fopen(("saves/" + name + ".xml").c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

} // namespace

NewAdventureMenu::NewAdventureMenu()
{
    setTitle("Choose Adventure");
    listener = new NewAdventureMenuListener(this);

    adventureList = new ListBox();
    adventureList->setBounds(20, 40, 200, 300);
    adventureList->addActionListener(listener);
    addChild(adventureList);

    saveNameLabel = addMenuLabel(this, "Save game name:", 230, 285, 125, 20);

    saveNameBox = new TextBox();
    saveNameBox->setBounds(365, 285, 200, 20);
    saveNameBox->text = "save1";
    addChild(saveNameBox);

    beginButton = addMenuButton(this, "Begin!", "ok", listener, 230, 310, 160, 30);
    beginButton->clickSound = "data/sounds/gui/SineHear.wav";

    // Across the panel's width and down to its bottom: a refusal naming a long save name is
    // longer than a line.
    messageLabel = addMenuLabel(this, "", 20, 340, 540, 55);
    messageLabel->wrapped = true;

    descriptionView = new TextView();
    descriptionView->setBounds(230, 40, 335, 235);
    addChild(descriptionView);
}

NewAdventureMenu::~NewAdventureMenu()
{
    delete listener;
    listener = nullptr;
    deleteAdventures();
}

void NewAdventureMenu::onShow()
{
    adventureList->clear();
    deleteAdventures();

    std::vector<FileOps::FileSystemNode*> entries;
    FileOps::getDirContents("data/adventures/", "*.xml", entries);
    for (FileOps::FileSystemNode* entry : entries) {
        if (entry->isDirectory)
            continue;
        Adventure* adventure = new Adventure();
        if (!adventure->load("data/adventures/" + entry->name)) {
            delete adventure;
            continue;
        }
        adventures.push_back(adventure);
        ListBoxItem* row = new ListBoxItem();
        row->setText(adventure->name);
        row->setData(adventure);
        adventureList->addItemComponent(row);
    }
    FileOps::freeDirContents(entries);

    adventureList->select(0);
    saveNameBox->text = proposeSaveName();
}

std::string NewAdventureMenu::proposeSaveName()
{
    char candidate[16] = "save999";
    for (int k = 1; k <= 999; ++k) {
        std::snprintf(candidate, sizeof candidate, "save%03d", k);
        if (!saveExists(candidate))
            break;
    }
    return candidate;
}

void NewAdventureMenu::begin()
{
    const std::string name = saveNameBox->text;
    // A run without a name would save over "temp"; one made of spaces only is no better.
    if (name.find_first_not_of(" \t") == std::string::npos) {
        messageLabel->text = "Please type a name for the save game";
        return;
    }
    // The name becomes a file name: one the file system refuses would leave the whole run
    // unsaved, and a long one would not fit the load panel's list either.
    if (name.size() > maxSaveNameLength) {
        messageLabel->text = "A save game name can have at most " + std::to_string(maxSaveNameLength) + " characters";
        return;
    }
    if (!isPlainSaveName(name)) {
        messageLabel->text = "A save game cannot be called " + name;
        return;
    }
    if (saveExists(name)) {
        messageLabel->text = "A save game called " + name + " already exists, please choose another save name";
        return;
    }
    ListBoxItem* row = adventureList->getSelected();
    Adventure* adventure = row ? static_cast<Adventure*>(row->getData()) : nullptr;
    if (!adventure) {
        messageLabel->text = "Please choose an adventure";
        return;
    }
    messageLabel->text.clear();
    // The player of the run being left must not carry its cash, upgrades and weapons into the
    // new one; a start that fails gives them back.
    Body* player = gameInstance.getPlayer();
    TiXmlElement before("Player");
    if (player)
        player->writeState(&before);
    gameInstance.resetPlayerForNewGame();
    if (!adventure->introScene.empty()) {
        const std::string previous = gameInstance.saveName;
        gameInstance.saveName = name;
        gameInstance.startCutScene(adventure->introScene);
        GUIManager* manager = gameInstance.getGUIManager();
        GUIComponent* viewer = manager ? manager->findComponent("cutscene") : nullptr;
        if (viewer && viewer->visible)
            return;
        // An intro that cannot be shown is skipped: the adventure starts at its first level.
        gameInstance.saveName = previous;
    }
    // The run keeps the name it had when its first level cannot be loaded.
    const std::string previous = gameInstance.saveName;
    gameInstance.saveName = name;
    if (!gameInstance.startRunLevel(adventure->startLevel, "")) {
        gameInstance.saveName = previous;
        if (player)
            player->readState(&before);
        messageLabel->text = "The adventure's first level " + adventure->startLevel + " could not be loaded";
    }
}

void NewAdventureMenu::showAdventure(ListBoxItem* item)
{
    if (!item)
        return;
    Adventure* adventure = static_cast<Adventure*>(item->getData());
    if (!adventure)
        return;
    TextContainer* text = descriptionView->getContainer();
    text->setLayoutSuspended(true);
    descriptionView->setText(adventure->description);
    text->setLayoutSuspended(false);
    text->layoutText();
    // Each description starts at its first line, however far the one before was scrolled.
    descriptionView->setBounds(descriptionView->x, descriptionView->y, descriptionView->w, descriptionView->h);
}

void NewAdventureMenu::deleteAdventures()
{
    for (Adventure* adventure : adventures)
        delete adventure;
    adventures.clear();
}
