/*
 * Runs a CutSceneFrame on XML scenes written to a temporary directory and checks its pages, label,
 * end action, visibility and printed messages. A typical test writes files with scene(), reads one
 * with load(), which hands back the printed text, and steps on with pressNext(), which works the
 * real next button. Scene paths are relative, so the fixture makes the scratch directory current
 * before anything is loaded. Sound, renderer and input manager are global pointers that have to be
 * put back after use. GUI y grows upwards and a component's y is its top edge, so offsets down a
 * page are subtracted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input/InputManager.h"
#include "frontend/gui/GUIEnvironment.h"
#include "frontend/gui/GUIManager.h"
#include "frontend/gui/ImageButton.h"
#include "frontend/gui/Label.h"
#include "frontend/gui/Picture.h"
#include "frontend/gui/Scrollbar.h"
#include "frontend/gui/TextContainer.h"
#include "frontend/gui/TextView.h"
#include "frontend/menus/CutSceneFrame.h"
#include "presentation/render/FontRenderer.h"
#include "support/NullRenderer.h"
#include "support/TestFiles.h"
#include "unit/InputRecordingRenderer.h"

namespace {

// Serves as a parent that keeps the keys reaching it, releases marked with "up ", so an empty list
// proves that a child let nothing through.
class KeyRecorder : public GUIComponent {
public:
    void keyDown(int, int, const std::string& keyName) override { keys.push_back(keyName); }
    void keyUp(int, int, const std::string& keyName) override { keys.push_back("up " + keyName); }
    std::vector<std::string> keys;
};

// A viewer covering a 1024 x 768 window, reading cut-scene files from a scratch run directory.
class CutSceneTest : public ::testing::Test {
protected:
    // Members are built in declaration order and destroyed in reverse, so dir exists before cwd
    // uses it and outlives it. The sound pointer saved here goes back in the destructor, so other
    // tests find it unchanged.
    CutSceneTest() : cwd(dir.path())
    {
        previousSound = guiSound;
        guiSound = nullptr;
        viewer.setBounds(0, 768, 1024, 768);
    }
    ~CutSceneTest() override { guiSound = previousSound; }

    void scene(const std::string& name, const std::string& xml) { writeFile(dir.file("data/cutscenes/" + name), xml); }

    // The capture lives for this call only, so each load returns just its own messages. A missing
    // file may be named too: the viewer reports it in the returned text.
    std::string load(const std::string& name)
    {
        StdoutCapture out;
        viewer.loadScene("data/cutscenes/" + name);
        return out.text();
    }

    // Sends the button a whole click, from enter to leave, so the step runs through its command.
    // The handlers are called directly, without a hit test, so a page lying over the button would
    // go unnoticed here.
    void pressNext()
    {
        ImageButton* next = viewer.nextButton;
        next->mouseEnter();
        next->mouseDown(0, 0, 1);
        next->mouseUp(0, 0, 1);
        next->mouseLeave();
    }

    // Pressing next may read a file or load a level, which prints.
    void quietNext()
    {
        StdoutCapture quiet;
        pressNext();
    }

    // Gives the index of the visible page, or -1 when there is none. The scan goes on after a hit
    // so that a second visible page fails the test.
    int shownPage()
    {
        int shown = -1;
        for (size_t i = 0; i < viewer.pages.size(); ++i)
            if (viewer.pages[i]->visible) {
                EXPECT_EQ(-1, shown) << "two pages shown";
                shown = static_cast<int>(i);
            }
        return shown;
    }

    TempDir dir;
    ScopedWorkingDir cwd;
    ISound* previousSound = nullptr;
    CutSceneFrame viewer;
};

// A click at a point of a 640 x 480 window, the mouse having come to rest there first.
void clickInWindow(GUIManager& gm, InputManager& input, float wx, float wy, int button)
{
    // Window y grows downwards and GUI y upwards, so window y 450 becomes GUI y 30.
    input.mouseGUIPos.setXY(wx, 480 - wy);
    gm.mouseMoved(wx, wy, 0, 0);
    gm.mouseMoved(wx, wy, 0, 0);
    gm.mouseDown(wx, wy, button);
    gm.mouseUp(wx, wy, button);
}

// Each child of the root makes a page, whatever its name. A test that goes past the last page has
// to write two.xml as well.
const char* threePagesThenScene =
    "<cutscene onend=\"scene\" level=\"data/cutscenes/two.xml\">"
    "<page/><frame/><whatever/></cutscene>";
const char* twoPages = "<cutscene onend=\"none\"><p/><p/></cutscene>";

} // namespace

TEST_F(CutSceneTest, ConstructionNamesTheViewerAndPlacesItsButtonsAlongTheBottom)
{
    CutSceneFrame v;
    EXPECT_EQ("cutscene", v.getName());
    EXPECT_EQ("cutscene", v.title);
    EXPECT_EQ((std::vector<GUIComponent*>{v.nextButton, v.prevButton, v.pageLabel}), v.children);
    EXPECT_EQ("nextframe", v.nextButton->command);
    EXPECT_EQ("data/gui/butprevclicked.png", v.prevButton->pressedImage);
    EXPECT_EQ("Page n of n", v.pageLabel->text);
    EXPECT_TRUE(v.pageLabel->shadowed);

    // The controls are placed from the viewer's middle, x = 100 + 400 / 2 = 300, and its bottom
    // edge, y = 500 - 300 = 200: the buttons start 42 to either side of 300 with their tops 42
    // above 200, and the label starts at 300 - 40.
    v.setBounds(100, 500, 400, 300);
    EXPECT_FLOAT_EQ(258, v.prevButton->x);
    EXPECT_FLOAT_EQ(242, v.prevButton->y);
    EXPECT_FLOAT_EQ(342, v.nextButton->x);
    EXPECT_FLOAT_EQ(242, v.nextButton->y);
    EXPECT_FLOAT_EQ(32, v.nextButton->w);
    EXPECT_FLOAT_EQ(260, v.pageLabel->x);
    EXPECT_FLOAT_EQ(274, v.pageLabel->y);
    EXPECT_FLOAT_EQ(100, v.pageLabel->w);
    EXPECT_FLOAT_EQ(20, v.pageLabel->h);
}

TEST_F(CutSceneTest, LeafsThroughThePagesAndChainsToTheNextFile)
{
    scene("three.xml", threePagesThenScene);
    scene("two.xml", twoPages);
    std::string read = load("three.xml");
    EXPECT_NE(std::string::npos, read.find("Read cutscene file sucessfully: data/cutscenes/three.xml\n")) << read;
    ASSERT_EQ(3u, viewer.pages.size());
    EXPECT_EQ("Page 1 of 3", viewer.pageLabel->text);
    EXPECT_EQ(0, shownPage());

    viewer.previousPage(); // nothing on the first page
    EXPECT_EQ(0, viewer.currentPage);
    pressNext();
    EXPECT_EQ("Page 2 of 3", viewer.pageLabel->text);
    EXPECT_EQ(1, shownPage());
    viewer.previousPage();
    EXPECT_EQ(0, shownPage());
    pressNext();
    pressNext();
    EXPECT_EQ("Page 3 of 3", viewer.pageLabel->text);
    EXPECT_EQ(2, shownPage());

    // The end of the last page opens the next file in the same viewer, which stays as it was.
    viewer.visible = true;
    StdoutCapture out;
    pressNext();
    std::string chained = out.text();
    EXPECT_NE(std::string::npos, chained.find("Read cutscene file sucessfully: data/cutscenes/two.xml\n")) << chained;
    EXPECT_TRUE(viewer.visible);
    ASSERT_EQ(2u, viewer.pages.size());
    // Three controls and two new pages; had the three old pages stayed, there would be eight.
    EXPECT_EQ(5u, viewer.children.size()) << "the old pages are gone";
    EXPECT_EQ("Page 1 of 2", viewer.pageLabel->text);
    EXPECT_EQ(0, shownPage());

    // "none" is no end action: the last page's next closes the viewer.
    pressNext();
    EXPECT_EQ("Page 2 of 2", viewer.pageLabel->text);
    EXPECT_EQ(1, shownPage());
    EXPECT_TRUE(viewer.visible);
    pressNext();
    EXPECT_FALSE(viewer.visible);
    EXPECT_EQ("Page 2 of 2", viewer.pageLabel->text);
}

// Keys do nothing in the viewer, so a chain of scenes that comes back to one it showed went
// round for good, and only the console could leave it: it ends there, as a scene without an
// end action does, and the author is told which file leads back.
TEST_F(CutSceneTest, AChainThatComesBackToAShownSceneEndsThere)
{
    // The scene names itself as its successor, the shortest possible loop. The first press turns
    // to page 2; the second reaches the end, where the viewer closes instead of loading the file
    // again.
    scene("loop.xml", "<c onend=\"scene\" level=\"data/cutscenes/loop.xml\"><a/><b/></c>");
    load("loop.xml");
    viewer.visible = true;
    quietNext();
    EXPECT_EQ(1, viewer.currentPage);
    StdoutCapture out;
    pressNext();
    EXPECT_FALSE(viewer.visible);
    EXPECT_NE(std::string::npos,
              out.text().find("data/cutscenes/loop.xml: onend \"scene\" leads back to data/cutscenes/loop.xml, which "
                              "this chain of cut-scenes showed already (data/cutscenes/loop.xml); the scene ends there"))
        << out.text();

    // Two files that name each other: each is shown once.
    scene("ping.xml", "<c onend=\"scene\" level=\"data/cutscenes/pong.xml\"><a/></c>");
    scene("pong.xml", "<c onend=\"scene\" level=\"data/cutscenes/ping.xml\"><a/><b/></c>");
    // Each visit shows one page of ping and two of pong, so the third press meets the link back to
    // ping and closes. The second visit can only go the same way if load() forgets the files shown
    // before; otherwise pong would count as shown already and the first press would close the
    // viewer.
    for (int visit = 0; visit < 2; ++visit) {
        // Opened again from outside (the next exit), the chain starts afresh.
        load("ping.xml");
        viewer.visible = true;
        quietNext();
        EXPECT_TRUE(viewer.visible) << visit;
        EXPECT_EQ("Page 1 of 2", viewer.pageLabel->text) << visit;
        quietNext();
        EXPECT_TRUE(viewer.visible) << visit;
        quietNext();
        EXPECT_FALSE(viewer.visible) << visit;
        EXPECT_EQ("Page 2 of 2", viewer.pageLabel->text) << visit;
    }
}

TEST_F(CutSceneTest, EndActionNamesAreComparedExactly)
{
    // The capital L makes this differ from "level", so neither end flag is set even though a level
    // is named.
    scene("case.xml", "<c onend=\"Level\" level=\"somewhere\"><a/></c>");
    load("case.xml");
    viewer.visible = true;
    pressNext();
    EXPECT_FALSE(viewer.visible) << "no end action closes the viewer";
    EXPECT_FALSE(viewer.endLoadsLevel);
    EXPECT_FALSE(viewer.endChainsScene);
    EXPECT_EQ("Page 1 of 1", viewer.pageLabel->text);
}

TEST_F(CutSceneTest, ALevelEndHidesTheViewerAndKeepsAnEarlierSpawnName)
{
    // The second file replaces the level name but has no levelspawn, so "gate" from the first
    // stays in place beside "two".
    scene("first.xml", "<c onend=\"level\" level=\"one\" levelspawn=\"gate\"><a/></c>");
    scene("second.xml", "<c onend=\"level\" level=\"two\"><a/></c>");
    load("first.xml");
    load("second.xml");
    EXPECT_TRUE(viewer.endLoadsLevel);
    EXPECT_EQ("two", viewer.endLevel);
    EXPECT_EQ("two", viewer.nextSceneFile);
    EXPECT_EQ("gate", viewer.endLevelSpawn);

    viewer.visible = true;
    quietNext();
    EXPECT_FALSE(viewer.visible);
}

// The name an earlier file left is used, as for the spawn; the author is told which.
TEST_F(CutSceneTest, AnEndWithoutALevelAttributeIsToldWithTheNameItUses)
{
    // The order of the loads matters: nameless.xml is read while the viewer holds no level name,
    // so its end leads nowhere. Later first.xml leaves "one" behind, and chained.xml, which also
    // lacks the attribute, takes it over.
    scene("nameless.xml", "<c onend=\"level\"><a/></c>");
    std::string out = load("nameless.xml");
    EXPECT_NE(std::string::npos, out.find("data/cutscenes/nameless.xml: onend \"level\" without a \"level\" "
                                          "attribute; its end leads nowhere\n"))
        << out;
    scene("first.xml", "<c onend=\"level\" level=\"one\"><a/></c>");
    scene("chained.xml", "<c onend=\"scene\"><a/></c>");
    load("first.xml");
    out = load("chained.xml");
    EXPECT_NE(std::string::npos, out.find("data/cutscenes/chained.xml: onend \"scene\" without a \"level\" "
                                          "attribute; its end goes to \"one\", named by an earlier cut-scene\n"))
        << out;
    EXPECT_EQ("one", viewer.nextSceneFile);
    out = load("first.xml");
    EXPECT_EQ(std::string::npos, out.find("without")) << out;
}

TEST_F(CutSceneTest, AMissingFileLeavesNoPagesAndNoEndAction)
{
    // chain.xml is loaded first so that there is an end action to lose. The failed load must clear
    // the pages and both end flags; a chain flag left set would make the next press open two.xml,
    // which does exist.
    scene("two.xml", twoPages);
    scene("chain.xml", "<c onend=\"scene\" level=\"data/cutscenes/two.xml\"><a/></c>");
    load("chain.xml");
    std::string out = load("missing.xml");
    EXPECT_NE(std::string::npos, out.find("Could not load cutscene file: data/cutscenes/missing.xml\n")) << out;
    EXPECT_TRUE(viewer.pages.empty());
    EXPECT_EQ(3u, viewer.children.size());
    EXPECT_EQ("Page 1 of 0", viewer.pageLabel->text);
    EXPECT_FALSE(viewer.endChainsScene);
    EXPECT_FALSE(viewer.endLoadsLevel);

    // The earlier file's chain does not run after a file that never showed: the viewer closes.
    viewer.visible = true;
    quietNext();
    EXPECT_TRUE(viewer.pages.empty());
    EXPECT_FALSE(viewer.visible);
}

TEST_F(CutSceneTest, AChainToAMissingFileClosesTheViewer)
{
    // Here the failing load is started by the viewer itself at the end of a page. Left without
    // pages, it closes rather than staying open and empty.
    scene("chain.xml", "<c onend=\"scene\" level=\"data/cutscenes/gone.xml\"><a/></c>");
    load("chain.xml");
    viewer.visible = true;
    quietNext();
    EXPECT_TRUE(viewer.pages.empty());
    EXPECT_FALSE(viewer.visible);
}

TEST_F(CutSceneTest, AFileWithoutAnyElementIsAViewerWithoutPages)
{
    // A declaration and a comment give no root element, so there is nothing to take pages from.
    writeFile(dir.file("data/cutscenes/comment.xml"), "<?xml version=\"1.0\"?><!-- nothing -->");
    std::string out = load("comment.xml");
    EXPECT_TRUE(viewer.pages.empty());
    EXPECT_EQ("Page 1 of 0", viewer.pageLabel->text);
    pressNext(); // no end action: nothing happens
    EXPECT_TRUE(viewer.pages.empty());
}

TEST_F(CutSceneTest, PicturesArePlacedFromThePageCornerAndOtherElementsAreIgnored)
{
    // Tag names are case-sensitive, so PIC is skipped just as note is, and two children remain.
    // The second pic has no size and coordinates that are not plain numbers, which exercises the
    // fallbacks of the number parsing.
    scene("pics.xml",
          "<c><page>"
          "<pic x=\"10\" y=\"20\" width=\"100\" height=\"50\" img=\"data/images/a.png\"/>"
          "<PIC x=\"1\" y=\"1\" width=\"1\" height=\"1\" img=\"ignored.png\"/>"
          "<pic x=\"left\" y=\"5.5px\" img=\"data/images/b.png\"/>"
          "<note/>"
          "</page></c>");
    load("pics.xml");
    ASSERT_EQ(1u, viewer.pages.size());
    TransFrame* page = viewer.pages[0];
    EXPECT_EQ("cutsceneframe", page->title);
    EXPECT_EQ("data/images/concrete1.png", page->image);
    // Centred in the 1024 x 768 viewer.
    EXPECT_FLOAT_EQ(192, page->x);
    // A page is 640 x 480, which leaves (1024 - 640) / 2 = 192 at the left and (768 - 480) / 2 =
    // 144 below the viewer's top edge at 768.
    EXPECT_FLOAT_EQ(768 - 144, page->y);
    EXPECT_FLOAT_EQ(640, page->w);
    EXPECT_FLOAT_EQ(480, page->h);
    ASSERT_EQ(2u, page->children.size());

    auto* a = dynamic_cast<Picture*>(page->children[0]);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ("data/images/a.png", a->image);
    EXPECT_FLOAT_EQ(202, a->x);
    EXPECT_FLOAT_EQ(604, a->y);
    EXPECT_FLOAT_EQ(100, a->w);
    EXPECT_FLOAT_EQ(50, a->h);
    EXPECT_TRUE(a->clampTexture);
    EXPECT_TRUE(a->bevel);
    EXPECT_FLOAT_EQ(255, a->colour.a);

    auto* b = dynamic_cast<Picture*>(page->children[1]);
    ASSERT_NE(nullptr, b);
    EXPECT_FLOAT_EQ(192, b->x);        // "left" reads as 0
    EXPECT_FLOAT_EQ(624 - 5.5f, b->y); // the leading number of "5.5px"
    EXPECT_FLOAT_EQ(0, b->w);
    EXPECT_FLOAT_EQ(0, b->h);
}

// Drawn as written, a negative size mirrored the block up and left of its place.
TEST_F(CutSceneTest, NegativeSizesReadAsZeroAndAreToldWithThePage)
{
    // The empty first page puts the negative sizes on the second, at index 1 in pages, while the
    // messages count from 1 and say page 2. Each element also has a valid size, to show that only
    // the negative one is replaced.
    scene("sizes.xml", "<c><a/><page>"
                       "<pic x=\"10\" y=\"20\" width=\"-100\" height=\"50\" img=\"data/images/a.png\"/>"
                       "<text x=\"10\" y=\"20\" width=\"200\" height=\"-3.5\" text=\"hello\"/>"
                       "</page></c>");
    std::string out = load("sizes.xml");
    ASSERT_EQ(2u, viewer.pages.size());
    TransFrame* page = viewer.pages[1];
    ASSERT_EQ(2u, page->children.size());
    EXPECT_FLOAT_EQ(0, page->children[0]->w);
    EXPECT_FLOAT_EQ(50, page->children[0]->h);
    EXPECT_FLOAT_EQ(200, page->children[1]->w);
    EXPECT_FLOAT_EQ(0, page->children[1]->h);
    EXPECT_NE(std::string::npos,
              out.find("data/cutscenes/sizes.xml: a \"pic\" on page 2 has the negative \"width\" -100; it reads as 0\n"))
        << out;
    EXPECT_NE(std::string::npos,
              out.find("data/cutscenes/sizes.xml: a \"text\" on page 2 has the negative \"height\" -3.5; it reads as 0\n"))
        << out;
}

TEST_F(CutSceneTest, KeysGoNoFurtherThanTheViewer)
{
    KeyRecorder parent;
    auto* v = new CutSceneFrame();
    parent.addChild(v);
    scene("one.xml", "<c><a><pic width=\"5\" height=\"5\"/></a></c>");
    {
        StdoutCapture quiet;
        v->loadScene("data/cutscenes/one.xml");
    }
    // Keys enter at three depths: the viewer itself, a picture inside a page, and a button. Each
    // has to stop at the viewer at the latest, or the recorder above it would hold something.
    v->keyDown(27, 27, "ESCAPE");
    v->pages[0]->children[0]->keyDown(97, 97, "A");
    v->nextButton->keyDown(27, 27, "ESCAPE");
    v->keyUp(27, 0, "ESCAPE");
    EXPECT_TRUE(parent.keys.empty());
}

TEST_F(CutSceneTest, ClickingAPageOrWhatItHoldsDoesNotLiftItOverThePageButtons)
{
    // A 640 x 480 window: the page covers the whole viewer, buttons included.
    struct Click {
        float x, y;
        int button;
    };
    // Each case has a second page so that a page turn can be seen. In the text case the view spans
    // x 100 to 300 and its scroll bar takes the last 20 pixels, so x 290 falls on the bar.
    struct Case {
        const char* what;
        const char* xml;
        std::vector<Click> clicks;
    } cases[] = {
        {"a picture and the bare page", "<c><a><pic x=\"100\" y=\"100\" width=\"200\" height=\"200\"/></a><b/></c>",
         {{150, 150, 1}, {50, 400, 1}}},
        {"a text and the wheel on its scroll bar",
         "<c><a><text x=\"100\" y=\"100\" width=\"200\" height=\"100\" text=\"words\"/></a><b/></c>",
         {{150, 150, 1}, {290, 150, 5}, {290, 150, 1}}},
    };
    InputRecordingRenderer renderer;
    InputManager input;
    // These globals point at locals and have to be cleared before the test returns. The checks in
    // the loop are EXPECTs, which do not return early and so cannot skip that.
    setGUIRenderer(&renderer);
    setGUIInputManager(&input);
    for (const Case& k : cases) {
        GUIManager gm;
        gm.setScreenSize(640, 480);
        auto* v = new CutSceneFrame();
        v->setBounds(0, 0, 640, 480);
        gm.root.addChild(v);
        scene("page.xml", k.xml);
        {
            StdoutCapture quiet;
            v->loadScene("data/cutscenes/page.xml");
        }
        for (const Click& click : k.clicks)
            clickInWindow(gm, input, click.x, click.y, click.button);
        // The next button's top-left corner is at GUI (362, 42).
        clickInWindow(gm, input, 370, 480 - 30, 1);
        // The next button is 32 wide, so x 370 lies on it. Had the earlier clicks raised the page
        // over the buttons, the page would have taken this click and currentPage would still be 0.
        EXPECT_EQ(1, v->currentPage) << k.what;
        EXPECT_EQ("Page 2 of 2", v->pageLabel->text) << k.what;
    }
    setGUIRenderer(nullptr);
    setGUIInputManager(nullptr);
}

namespace {

// Every byte is 10 pixels wide.
class TenPixelFont : public FontRenderer {
public:
    // The width depends on the byte count alone, so line breaks can be worked out by hand.
    float textWidth(const std::string& text) override { return 10.0f * text.size(); }
};

} // namespace

TEST_F(CutSceneTest, TextBlocksAreWrappedTextViewsPlacedFromThePageCornerAfterThePictures)
{
    TenPixelFont font;
    NullRenderer renderer;
    // The font must be available before the load, because the text is wrapped by its widths while
    // the scene is read.
    renderer.fontsToHandOut = &font;
    setGUIRenderer(&renderer);
    scene("texts.xml",
          "<c><page>"
          "<text x=\"30\" y=\"40\" width=\"130\" height=\"60\" text=\"abcd efgh ijkl\"/>"
          "<pic x=\"10\" y=\"20\" width=\"100\" height=\"50\" img=\"data/images/a.png\"/>"
          "<TEXT x=\"1\" y=\"1\" width=\"100\" height=\"100\" text=\"ignored\"/>"
          "<text y=\"8\" text=\"\"/>"
          "<text x=\"nan\" y=\"-1e300\" width=\"1e30\" height=\"inf\" text=\"far\"/>"
          "</page></c>");
    load("texts.xml");
    // Cleared ahead of the ASSERTs: a failing one returns at once and would leave the global
    // pointing at a destroyed renderer. The wrapped lines are already stored by now.
    setGUIRenderer(nullptr);
    ASSERT_EQ(1u, viewer.pages.size());
    TransFrame* page = viewer.pages[0];
    ASSERT_EQ(4u, page->children.size());
    EXPECT_NE(nullptr, dynamic_cast<Picture*>(page->children[0])) << "pictures come first";

    auto* view = dynamic_cast<TextView*>(page->children[1]);
    ASSERT_NE(nullptr, view);
    EXPECT_FLOAT_EQ(192 + 30, view->x);
    EXPECT_FLOAT_EQ(624 - 40, view->y);
    EXPECT_FLOAT_EQ(130, view->w);
    EXPECT_FLOAT_EQ(60, view->h);
    TextContainer* text = view->getContainer();
    EXPECT_EQ("abcd efgh ijkl", text->text);
    // The text part is 110 wide, 100 inside its margins.
    EXPECT_EQ((std::vector<std::string>{"abcd efgh ", "ijkl"}), text->lines);
    EXPECT_FLOAT_EQ(view->y, text->y);
    EXPECT_FLOAT_EQ(view->x + 110, view->scrollbar->x);

    auto* empty = dynamic_cast<TextView*>(page->children[2]);
    ASSERT_NE(nullptr, empty);
    EXPECT_FLOAT_EQ(192, empty->x);
    // Empty text still gives one line, not none.
    EXPECT_EQ(1u, empty->getContainer()->lines.size());

    // Numbers beyond any page are bounded, and what is no number at all reads as 0.
    auto* far = dynamic_cast<TextView*>(page->children.at(3));
    ASSERT_NE(nullptr, far);
    EXPECT_FLOAT_EQ(192, far->x);
    // -1e300 is held at -16384, and subtracting that puts the view far above the page. The width
    // is capped at 16384 in the same way, while nan and inf read as 0.
    EXPECT_FLOAT_EQ(624 + 16384, far->y);
    EXPECT_FLOAT_EQ(16384, far->w);
    EXPECT_FLOAT_EQ(0, far->h);
    EXPECT_EQ((std::vector<std::string>{"far"}), far->getContainer()->lines);
}
