#include "frontend/menus/CutSceneFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <utility>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/resources/FileOps.h"
#include "core/resources/ResourceManager.h"
#include "core/util/StringUtil.h"
#include "frontend/gui/ImageButton.h"
#include "frontend/gui/Label.h"
#include "frontend/gui/Picture.h"
#include "frontend/gui/Scrollbar.h"
#include "frontend/gui/TextContainer.h"
#include "frontend/gui/TextView.h"
#include "frontend/menus/CutSceneFrameButtonListener.h"

namespace {

ImageButton* makePageButton(const std::string& stem, const std::string& command, ActionListener* listener)
{
    ImageButton* b = new ImageButton();
    b->normalImage = toNativePath("data/gui/" + stem + ".png");
    b->overImage = toNativePath("data/gui/" + stem + "over.png");
    b->pressedImage = toNativePath("data/gui/" + stem + "clicked.png");
    b->command = command;
    b->addActionListener(listener);
    return b;
}

// Places and sizes far beyond any window; a file's "1e30" or "nan" must not reach the
// renderer's integer scissor and pixel arithmetic.
const double largestPlace = 16384;

float numberAttribute(const TiXmlElement* e, const char* name)
{
    const char* text = e->Attribute(name);
    double value = text ? std::atof(text) : 0.0;
    if (!std::isfinite(value))
        return 0.0f;
    return static_cast<float>(std::max(-largestPlace, std::min(largestPlace, value)));
}

// A width or height below 0 drew the block mirrored up and left of its place, its scroll bar
// outside it: it reads as 0 and is told with the file and the page.
float sizeAttribute(const TiXmlElement* e, const char* name, const std::string& file, int page)
{
    const float value = numberAttribute(e, name);
    if (value >= 0)
        return value;
    std::cout << file << ": a \"" << e->Value() << "\" on page " << page << " has the negative \"" << name
              << "\" " << value << "; it reads as 0" << std::endl;
    return 0;
}

std::string textAttribute(const TiXmlElement* e, const char* name)
{
    const char* text = e->Attribute(name);
    return text ? text : "";
}

} // namespace

CutSceneFrame::CutSceneFrame()
{
    title = "cutscene";
    filled = true;
    colour.setRGBA(50, 50, 100, 255);
    textured = true;
    image = "data/images/techbase.png";
    bevel = true;

    buttonListener = new CutSceneFrameButtonListener(this);
    nextButton = makePageButton("butnext", "nextframe", buttonListener);
    addChild(nextButton);
    prevButton = makePageButton("butprev", "prevframe", buttonListener);
    addChild(prevButton);

    pageLabel = new Label();
    pageLabel->text = "Page n of n";
    pageLabel->fontName = "vera";
    pageLabel->fontSize = 12;
    pageLabel->shadowed = true;
    addChild(pageLabel);

    currentPage = 0;
    setName("cutscene");
    endLoadsLevel = false;
    endChainsScene = false;
}

CutSceneFrame::~CutSceneFrame()
{
    delete buttonListener;
    buttonListener = nullptr;
    pages.clear();
}

void CutSceneFrame::setBounds(float nx, float ny, float nw, float nh)
{
    setPosition(nx, ny);
    setSize(nw, nh);
    prevButton->setBounds(x + w / 2 - 42, y - h + 42, 32, 32);
    nextButton->setBounds(x + w / 2 + 42, y - h + 42, 32, 32);
    pageLabel->setBounds(x + w / 2 - 40, y - h + 74, 100, 20);
    // A scene open while the window changes size keeps its pages centred, as a new read would.
    for (TransFrame* page : pages)
        page->setPosition(x + pageLeft(), y - pageTop());
}

float CutSceneFrame::pageLeft() const
{
    return static_cast<float>(static_cast<int>(w / 2 - 320));
}

float CutSceneFrame::pageTop() const
{
    return static_cast<float>(static_cast<int>(h / 2 - 240));
}

void CutSceneFrame::draw(IRenderer* r)
{
    if (!visible)
        return;
    TransFrame::draw(r);
}

void CutSceneFrame::keyDown(int sdlKey, int unicode, const std::string& keyName) {}

void CutSceneFrame::keyUp(int sdlKey, int unicode, const std::string& keyName) {}

void CutSceneFrame::loadScene(const std::string& file)
{
    chain.assign(1, file);
    openScene(file);
}

void CutSceneFrame::openScene(const std::string& file)
{
    std::vector<TransFrame*> old;
    old.swap(pages);
    for (TransFrame* page : old)
        removeChild(page, true);
    readFile(file);
    currentPage = 0;
    updatePageLabel();
    showPage(0);
}

void CutSceneFrame::updatePageLabel()
{
    pageLabel->text = "Page " + std::to_string(currentPage + 1) + " of " + std::to_string(pages.size());
}

void CutSceneFrame::nextPage()
{
    int count = static_cast<int>(pages.size());
    if (currentPage >= count - 1) {
        runEndAction();
        return;
    }
    ++currentPage;
    updatePageLabel();
    showPage(currentPage);
}

void CutSceneFrame::previousPage()
{
    if (currentPage <= 0)
        return;
    --currentPage;
    updatePageLabel();
    showPage(currentPage);
}

void CutSceneFrame::showPage(int index)
{
    if (index < 0 || index >= static_cast<int>(pages.size()))
        return;
    for (TransFrame* page : pages)
        page->visible = false;
    pages[index]->visible = true;
}

void CutSceneFrame::runEndAction()
{
    if (endLoadsLevel) {
        visible = false;
        // A level that cannot be read would leave the player before an empty screen.
        if (!gameInstance.startRunLevel(endLevel, endLevelSpawn))
            returnToMenu();
    } else if (endChainsScene) {
        // The read overwrites the field.
        std::string next = nextSceneFile;
        // Keys do nothing in the viewer, so a chain that comes back to one of its scenes would
        // go round for good: only the console could leave it.
        if (std::find(chain.begin(), chain.end(), next) != chain.end()) {
            std::string shown;
            for (const std::string& file : chain)
                shown += (shown.empty() ? "" : ", ") + file;
            std::cout << chain.back() << ": onend \"scene\" leads back to " << next
                      << ", which this chain of cut-scenes showed already (" << shown << "); the scene ends there"
                      << std::endl;
            returnToMenu();
            return;
        }
        chain.push_back(next);
        openScene(next);
        if (pages.empty())
            returnToMenu();
    } else {
        returnToMenu();
    }
}

void CutSceneFrame::returnToMenu()
{
    visible = false;
    if (GUIComponent* holder = getParent())
        holder->reset();
}

void CutSceneFrame::readFile(const std::string& file)
{
    TiXmlDocument doc;
    if (!loadXmlDocument(doc, toNativePath(file))) {
        std::cout << "Could not load cutscene file: " << file << std::endl;
        // The previous file's end action must not run after a file that never showed.
        endLoadsLevel = false;
        endChainsScene = false;
        return;
    }
    std::cout << "Read cutscene file sucessfully: " << file << std::endl;

    const TiXmlElement* root = doc.RootElement();
    std::string onend = root ? textAttribute(root, "onend") : "";
    endLoadsLevel = onend == "level";
    endChainsScene = onend == "scene";
    if (!root)
        return;
    if (const char* level = root->Attribute("level")) {
        endLevel = level;
        nextSceneFile = level;
    } else if (endLoadsLevel || endChainsScene) {
        // The name an earlier cut-scene left is used; the author should know which it is.
        const std::string left = endLoadsLevel ? endLevel : nextSceneFile;
        std::cout << file << ": onend \"" << onend << "\" without a \"level\" attribute; "
                  << (left.empty() ? std::string("its end leads nowhere")
                                   : "its end goes to \"" + left + "\", named by an earlier cut-scene")
                  << std::endl;
    }
    if (const char* spawn = root->Attribute("levelspawn"))
        endLevelSpawn = spawn;

    int pageNumber = 0;
    for (const TiXmlElement* pageElement = root->FirstChildElement(); pageElement;
         pageElement = pageElement->NextSiblingElement()) {
        ++pageNumber;
        TransFrame* page = new TransFrame();
        page->title = "cutsceneframe";
        page->filled = true;
        page->colour.setRGBA(50, 50, 50, 255);
        page->textured = true;
        page->image = "data/images/concrete1.png";
        page->bevel = true;
        // A click on a page must not lift it over the page buttons, or a page that covers
        // them would leave the viewer with no way forward.
        page->raiseOnFocus = false;
        page->setBounds(pageLeft(), pageTop(), 640, 480);

        for (const TiXmlElement* pic = pageElement->FirstChildElement("pic"); pic;
             pic = pic->NextSiblingElement("pic")) {
            Picture* picture = new Picture();
            picture->setBounds(numberAttribute(pic, "x"), numberAttribute(pic, "y"),
                               sizeAttribute(pic, "width", file, pageNumber), sizeAttribute(pic, "height", file, pageNumber));
            picture->image = textAttribute(pic, "img");
            picture->clampTexture = true;
            picture->bevel = true;
            picture->colour.setRGBA(255, 255, 255, 255);
            picture->raiseOnFocus = false;
            page->addChild(picture);
        }

        // Pictures first, so a picture is drawn over a text where they overlap.
        for (const TiXmlElement* block = pageElement->FirstChildElement("text"); block;
             block = block->NextSiblingElement("text")) {
            TextView* view = new TextView();
            view->setBounds(numberAttribute(block, "x"), numberAttribute(block, "y"),
                            sizeAttribute(block, "width", file, pageNumber), sizeAttribute(block, "height", file, pageNumber));
            // Neither the text nor its bar may lift the page over the page buttons.
            view->raiseOnFocus = false;
            view->scrollbar->raiseOnFocus = false;
            TextContainer* text = view->getContainer();
            text->setLayoutSuspended(true);
            view->setText(textAttribute(block, "text"));
            text->setLayoutSuspended(false);
            text->layoutText();
            page->addChild(view);
        }

        pages.push_back(page);
        addChild(page);
    }
}
