/*
 * Builds a panel that lists the XML files of "saves" by base name and shows the picture and name
 * of the chosen one. onShow reads the directory again each time, and a row's text is the only link
 * to its files: the row "abc" stands for saves/abc.xml and saves/abc.png. The listener reports
 * back through showThumbnail when the selection changes and through showLoadFailure when a load is
 * refused.
 */
#include "frontend/menus/LoadGameMenu.h"

#include <vector>

#include "core/resources/FileOps.h"
#include "core/util/StringUtil.h"
#include "frontend/gui/Button.h"
#include "frontend/gui/Label.h"
#include "frontend/gui/ListBox.h"
#include "frontend/gui/ListBoxItem.h"
#include "frontend/gui/Picture.h"
#include "frontend/menus/LoadGameMenuListener.h"
#include "frontend/menus/MenuWidgets.h"

namespace {

const char* const defaultThumbnail = "data/images/defaultgame.png";
const char* const noSelection = "No save is selected";

} // namespace

LoadGameMenu::LoadGameMenu()
{
    setTitle("Load Game");
    // Created before the list and the button, which both register it.
    listener = new LoadGameMenuListener(this);

    saveList = new ListBox();
    saveList->setBounds(20, 40, 160, 300);
    saveList->addActionListener(listener);
    addChild(saveList);

    thumbnail = new Picture();
    thumbnail->setBounds(190, 40, 320, 240);
    thumbnail->clampTexture = false;
    thumbnail->bevel = true;
    thumbnail->colour.setRGBA(255, 255, 255, 255);
    thumbnail->image = defaultThumbnail;
    addChild(thumbnail);

    // As wide as the picture: a long save name is cut at its edge instead of running past the
    // panel's.
    infoLabel = addMenuLabel(this, noSelection, 190, 285, 320, 20);
    infoLabel->wrapped = true;

    loadButton = addMenuButton(this, "Load Game", "loadgame", listener, 190, 310, 160, 30);
    loadButton->clickSound = "data/sounds/gui/SineHear.wav";

    reasonLabel = addMenuLabel(this, "", 190, 345, 340, 50);
    reasonLabel->wrapped = true;
}

LoadGameMenu::~LoadGameMenu()
{
    delete listener;
    listener = nullptr;
}

void LoadGameMenu::onShow()
{
    thumbnail->image = defaultThumbnail;
    infoLabel->text = noSelection;
    reasonLabel->text.clear();
    saveList->clear();

    std::vector<FileOps::FileSystemNode*> entries;
    FileOps::getDirContents("saves", "*.xml", entries);
    for (FileOps::FileSystemNode* entry : entries) {
        if (entry->isDirectory)
            continue;
        std::string base, extension;
        // A name that cannot be split is listed whole.
        if (!splitAtLastDot(base, extension, entry->name))
            base = entry->name;
        saveList->addItem(base);
    }
    // The loop has copied each name into its own string, so the nodes can be freed here.
    FileOps::freeDirContents(entries);
}

// A null row leaves the panel as it is. Otherwise the reason for an earlier failed load goes too,
// since it belonged to the previous attempt.
void LoadGameMenu::showThumbnail(ListBoxItem* row)
{
    if (!row)
        return;
    thumbnail->image = "saves/" + row->getText() + ".png";
    infoLabel->text = row->getText();
    reasonLabel->text.clear();
}

// Takes the base name without folder or extension, as the rows hold it. The thumbnail stays, and
// the message stands until showThumbnail or onShow replaces it.
void LoadGameMenu::showLoadFailure(const std::string& name, const std::string& reason)
{
    infoLabel->text = "Could not load saves/" + name + ".xml";
    reasonLabel->text = reason;
}
