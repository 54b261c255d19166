#pragma once
#include <string>
#include <vector>

#include "frontend/gui/TransFrame.h"

class CutSceneFrameButtonListener;
class ImageButton;
class Label;

// The cut-scene viewer, named "cutscene": 640 by 480 pages of pictures and texts leafed through
// with a previous and a next button; after the last page it loads a level or opens the next
// cut-scene file. Keys that reach it go no further.
class CutSceneFrame : public TransFrame {
public:
    CutSceneFrame();
    ~CutSceneFrame() override;

    // Places the buttons and the page label along the bottom edge; pages move with the viewer.
    void setBounds(float x, float y, float w, float h) override;
    void draw(IRenderer* r) override;
    void keyDown(int sdlKey, int unicode, const std::string& keyName) override;
    void keyUp(int sdlKey, int unicode, const std::string& keyName) override;

    // Replaces the pages with those of the file and shows the first, starting a new chain of
    // scenes. Visibility is not changed.
    void loadScene(const std::string& file);
    void nextPage();
    void previousPage();
    // Only for 0 <= index < page count.
    void showPage(int index);
    // Loads the level or opens the next file; without either, or when that fails, or when the
    // next file is one this chain showed already, the viewer closes and the menu shows again.
    void runEndAction();
    // Reads the end action and appends the file's pages; on failure there are no pages and no
    // end action.
    void readFile(const std::string& file);

    ImageButton* nextButton = nullptr;
    ImageButton* prevButton = nullptr;
    Label* pageLabel = nullptr;
    int currentPage = 0;
    CutSceneFrameButtonListener* buttonListener = nullptr;
    // Also children, owned through the child list.
    std::vector<TransFrame*> pages;
    bool endLoadsLevel = false;
    bool endChainsScene = false;
    std::string endLevel;
    std::string nextSceneFile;
    std::string endLevelSpawn;
    // The files shown since the viewer was last opened from outside, in order.
    std::vector<std::string> chain;

private:
    void openScene(const std::string& file);
    void updatePageLabel();
    // A page's offset from the viewer's top-left corner, y downward: centred in the viewer.
    float pageLeft() const;
    float pageTop() const;
    void returnToMenu();
};
