#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/resources/FileOps.h"
#include "frontend/gui/Button.h"
#include "frontend/gui/Clock.h"
#include "frontend/gui/Frame.h"
#include "frontend/gui/IGUIFactory.h"
#include "frontend/gui/KeyBindBox.h"
#include "frontend/gui/Label.h"
#include "frontend/gui/ListBox.h"
#include "frontend/gui/ListBoxItem.h"
#include "frontend/gui/Picture.h"
#include "frontend/gui/Slider.h"
#include "frontend/gui/SliderLabelListener.h"
#include "frontend/gui/TextArea.h"
#include "frontend/gui/TextBox.h"
#include "frontend/gui/TextContainer.h"
#include "frontend/gui/TextView.h"
#include "frontend/gui/TransFrame.h"
#include "frontend/gui/ValueBox.h"
#include "frontend/menus/CutSceneFrame.h"
#include "support/GuiWindowHarness.h"

namespace {

// One frame holding every widget, drawn by the real renderer. GUI coordinates throughout.
class GuiWidgetPanelDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gui.ok()) << gui.error();
        IGUIFactory* f = gui.gm->getFactory();
        frame = f->createFrame();
        gui.gm->root.addChildAtPosition(frame);
        frame->setBounds(10, 470, 620, 460);
        frame->setTitle("Widgets");

        Button* button = put(f->createButton(), 30, 420, 120, 32);
        button->label = "Button";

        ValueBox* mode = put(f->createValueBox(), 170, 420, 200, 32);
        mode->caption = "Mode";
        mode->addValue("Windowed");
        mode->addValue("Full screen");

        keyBind = put(f->createKeyBindBox(), 390, 420, 220, 32);
        keyBind->caption = "Fire";
        keyBind->bindCommand = "+attack";
        gui.keys.binds = {{"mouse1", "+attack"}, {"ctrl", "+Attack"}};
        keyBind->refreshLabel();
        keyBind->capturing = true;

        Label* caption = put(f->createLabel(), 30, 375, 100, 20);
        caption->text = "Volume";
        caption->fontName = "vera";
        slider = put(f->createSlider(), 110, 375, 170, 20);
        valueLabel = put(f->createLabel(), 290, 375, 60, 20);
        valueLabel->fontName = "vera";
        toLabel.reset(new SliderLabelListener(valueLabel, 0));
        slider->listener = toLabel.get();
        slider->setRange(0, 100);
        slider->setValue(75);

        textBox = put(new TextBox(), 390, 380, 220, 28);
        textBox->text = "Player one";

        list = put(new ListBox(), 30, 340, 200, 140);
        for (const char* name : {"Caverns", "Reactor", "Foundry", "Orbit", "Deep vault", "Relay", "Spire", "Core"})
            list->addItem(name);
        list->select(2);

        TextView* view = put(new TextView(), 250, 340, 180, 140);
        view->setText("The hangar doors grind open. Beyond them the old reactor hums, and something moves in the "
                      "dark between the cooling towers.\r\nKeep your shields up.");

        put(f->createTextArea(), 450, 340, 160, 140);

        Picture* logo = put(f->createPicture(), 30, 180, 128, 32);
        logo->image = toNativePath("data/gui/brontavurexlogo.png");
        logo->colour.setRGBA(255, 255, 255, 255);
        logo->bevel = true;

        TransFrame* glass = put(f->createTransFrame(), 180, 180, 200, 64);
        glass->colour.setRGBA(70, 120, 175, 160);
        put(f->createClock(), 400, 180, 100, 32);
    }
    void TearDown() override
    {
        if (slider)
            slider->listener = nullptr;
    }

    template <class W> W* put(W* widget, float x, float y, float w, float h)
    {
        frame->addChildAtPosition(widget);
        widget->setBounds(x, y, w, h);
        return widget;
    }

    GuiWindowHarness gui;
    Frame* frame = nullptr;
    KeyBindBox* keyBind = nullptr;
    Slider* slider = nullptr;
    Label* valueLabel = nullptr;
    std::unique_ptr<SliderLabelListener> toLabel;
    TextBox* textBox = nullptr;
    ListBox* list = nullptr;
};

} // namespace

TEST_F(GuiWidgetPanelDrawTest, EveryWidgetDrawsItsOwnLook)
{
    // Focus the text box with a click so its caret shows.
    gui.clickAt(500, 480 - 366);
    ASSERT_EQ(textBox, gui.gm->focused);
    textBox->caretVisible = true;
    textBox->caretTimer.start = textBox->caretTimer.now = 1e9f;
    gui.moveTo(600, 300);
    gui.drawGUI();
    const char* keep = std::getenv("BX_KEEP_SCREENSHOTS");
    ASSERT_TRUE(gui.window->saveScreenshot(std::string(keep ? keep : gui.dir.path()) + "/widgets.png"));

    Rgba titleBar = gui.window->pixel(100, 458);
    EXPECT_TRUE(colourNear(titleBar, 71, 71, 71, 20)) << describe(titleBar);
    // The selected third row is blue, the rows around it white.
    Rgba selected = gui.window->pixel(200, 340 - 50);
    EXPECT_TRUE(colourNear(selected, 150, 150, 255, 4)) << describe(selected);
    Rgba row = gui.window->pixel(200, 340 - 70);
    EXPECT_TRUE(colourNear(row, 255, 255, 255, 4)) << describe(row);
    // The list's scroll bar: its grabber grey at the top of a white track.
    Rgba grabber = gui.window->pixel(220, 330);
    EXPECT_LT(grabber.r, 200) << describe(grabber);
    EXPECT_GT(grabber.r, 110) << describe(grabber);
    Rgba track = gui.window->pixel(220, 250);
    EXPECT_TRUE(colourNear(track, 255, 255, 255, 4)) << describe(track);
    // The slider at 75 of 100: its grabber's left edge 112 pixels along the track.
    Rgba sliderGrabber = gui.window->pixel(110 + 112 + 10, 365);
    EXPECT_LT(sliderGrabber.r, 200) << describe(sliderGrabber);
    Rgba sliderTrack = gui.window->pixel(150, 365);
    EXPECT_TRUE(colourNear(sliderTrack, 255, 255, 255, 4)) << describe(sliderTrack);
    EXPECT_EQ("75", valueLabel->text);
    // A capturing key bind box is tinted green.
    Rgba capture = gui.window->pixel(395, 415);
    EXPECT_GT(capture.g, capture.r + 50) << describe(capture);
    EXPECT_EQ("Fire : ctrl or mouse1", keyBind->displayText);
    // The text box and the text view are white with black writing somewhere inside.
    bool ink = false;
    for (Rgba px : gui.window->readPixels(395, 356, 100, 20))
        ink = ink || (px.r < 60 && px.g < 60 && px.b < 60);
    EXPECT_TRUE(ink) << "the text box's text";
    ink = false;
    for (Rgba px : gui.window->readPixels(255, 300, 150, 35))
        ink = ink || (px.r < 60 && px.g < 60 && px.b < 60);
    EXPECT_TRUE(ink) << "the text view's first lines";
    // The translucent frame lets the frame's grey through its blue.
    Rgba glass = gui.window->pixel(280, 150);
    EXPECT_GT(glass.b, glass.r + 40) << describe(glass);
    EXPECT_LT(glass.b, 175) << describe(glass);
}

TEST_F(GuiWidgetPanelDrawTest, ListRowsScrolledOutOfTheListAreCutOff)
{
    gui.moveTo(130, 480 - 300);
    for (int i = 0; i < 6; ++i) {
        gui.press(5);
        gui.release(5);
    }
    gui.moveTo(600, 300);
    gui.drawGUI();
    // Eight rows of 160 pixels in a 140-pixel list scrolled to its end: the rows above the list
    // are clipped, so the frame's grey shows right above it.
    Rgba above = gui.window->pixel(100, 345);
    EXPECT_TRUE(colourNear(above, 71, 71, 71, 20)) << describe(above);
    Rgba inside = gui.window->pixel(100, 335);
    EXPECT_GT(inside.r, 140) << describe(inside);
}

// Typed and listed texts have no length limit: a long save name stays inside the text box and
// inside its list row, clear of the scroll bar.
TEST_F(GuiWidgetPanelDrawTest, LongTextsStayInsideTheTextBoxAndTheListRows)
{
    textBox->text = std::string(80, 'W') + "end";
    list->items[1]->setText("a_really_long_save_name_" + std::string(40, 'W'));
    gui.moveTo(600, 300);
    gui.drawGUI();
    const char* keep = std::getenv("BX_KEEP_SCREENSHOTS");
    ASSERT_TRUE(gui.window->saveScreenshot(std::string(keep ? keep : gui.dir.path()) + "/longtexts.png"));

    auto inked = [&](int x, int y, int w, int h) {
        for (Rgba px : gui.window->readPixels(x, y, w, h)) {
            if (px.r < 60 && px.g < 60 && px.b < 60)
                return true;
        }
        return false;
    };
    // The box spans 390 to 610 (its bevel's dark edges at 610 and at its bottom); the frame's
    // grey lies right of it, up to 629.
    EXPECT_TRUE(inked(395, 356, 210, 20)) << "the end of the text shows in the box";
    EXPECT_FALSE(inked(613, 356, 14, 20)) << "no text right of the text box";
    // The second row's stretch of the scroll bar's white track, 211 to 229.
    EXPECT_TRUE(inked(35, 302, 170, 16)) << "the row shows the start of its name";
    EXPECT_FALSE(inked(211, 302, 18, 16)) << "no text over the scroll bar";
}

// The grabbers come from one generator; the committed files are what it writes, and they read
// through DevIL as opaque light grey that the widgets' greys can tint.
TEST(GuiWidgetImages, CommittedGrabbersAreTheGeneratorsOutputAndOpaqueLightGrey)
{
    TempDir out;
    const std::string command = "/usr/bin/python3 '" + std::string(BX_SOURCE_DIR) +
                                "/tools/make_widget_images.py' --out '" + out.path() + "' > '" +
                                out.file("log.txt") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(out.file("log.txt"));
    for (const char* name : {"grabber.png", "hgrabber.png"}) {
        SCOPED_TRACE(name);
        const std::string committed = std::string(BX_GAME_DIR) + "/data/gui/" + name;
        ASSERT_TRUE(fileExists(committed));
        EXPECT_TRUE(readFile(out.file(std::string("gui/") + name)) == readFile(committed))
            << "differs from the generator's output";
        int w = 0, h = 0;
        std::vector<Rgba> pixels;
        ASSERT_TRUE(readTestImage(committed, w, h, pixels));
        EXPECT_EQ(32, w);
        EXPECT_EQ(32, h);
        long sum = 0;
        for (const Rgba& px : pixels) {
            ASSERT_EQ(255, px.a);
            sum += px.r;
        }
        EXPECT_GT(sum / static_cast<long>(pixels.size()), 190);
    }
}

// A cut-scene page with a picture and a text block, drawn by the real renderer: the text stands
// wrapped in its white view on the page, the picture over it where they overlap.
TEST(GuiCutScenePageDraw, ATextBlockShowsItsWrappedTextOnThePage)
{
    GuiWindowHarness gui;
    ASSERT_TRUE(gui.ok()) << gui.error();
    writeFile(gui.dir.file("data/cutscenes/briefing.xml"),
              "<cutscene onend=\"none\"><page>"
              "<pic x=\"20\" y=\"20\" width=\"64\" height=\"64\" img=\"data/images/cash.png\"/>"
              "<text x=\"60\" y=\"60\" width=\"300\" height=\"120\" text=\"Commander, the relay station has gone "
              "silent. Take the lift down to the reactor and find out why.\"/>"
              "</page></cutscene>");
    auto* viewer = new CutSceneFrame();
    gui.gm->root.addChildAtPosition(viewer);
    viewer->setBounds(0, 480, 640, 480);
    {
        StdoutCapture quiet;
        viewer->loadScene("data/cutscenes/briefing.xml");
    }
    ASSERT_EQ(1u, viewer->pages.size());
    auto* view = dynamic_cast<TextView*>(viewer->pages[0]->children.at(1));
    ASSERT_NE(nullptr, view);
    EXPECT_GE(view->getContainer()->lines.size(), 3u) << "wrapped to the 270-pixel text part";

    gui.moveTo(630, 470);
    gui.drawGUI();
    const char* keep = std::getenv("BX_KEEP_SCREENSHOTS");
    ASSERT_TRUE(gui.window->saveScreenshot(std::string(keep ? keep : gui.dir.path()) + "/cutscene_text.png"));
    // The view spans GUI x 60..360 and y 300..420; its scroll bar the last 20 pixels.
    Rgba paper = gui.window->pixel(300, 310);
    EXPECT_TRUE(colourNear(paper, 255, 255, 255, 4)) << describe(paper);
    bool ink = false;
    for (Rgba px : gui.window->readPixels(90, 380, 240, 36))
        ink = ink || (px.r < 60 && px.g < 60 && px.b < 60);
    EXPECT_TRUE(ink) << "the first lines of the text";
    Rgba page = gui.window->pixel(400, 200);
    EXPECT_LT(page.r, 100) << "the page's dark concrete: " << describe(page);
}

// A word wider than the text block (a name, an address) is cut into lines of the block's width:
// left whole it ran across the scroll bar, and its end was lost past the block's edge.
TEST(GuiCutScenePageDraw, AWordWiderThanTheBlockIsCutIntoLinesClearOfTheScrollBar)
{
    GuiWindowHarness gui;
    ASSERT_TRUE(gui.ok()) << gui.error();
    const std::string word = "Relaystationcommanderonthereactorlevelsilentlyawaitingorders";
    writeFile(gui.dir.file("data/cutscenes/word.xml"),
              "<cutscene onend=\"none\"><page><text x=\"60\" y=\"60\" width=\"300\" height=\"120\" text=\"Call " +
                  word + " now.\"/></page></cutscene>");
    auto* viewer = new CutSceneFrame();
    gui.gm->root.addChildAtPosition(viewer);
    viewer->setBounds(0, 480, 640, 480);
    {
        StdoutCapture quiet;
        viewer->loadScene("data/cutscenes/word.xml");
    }
    ASSERT_EQ(1u, viewer->pages.size());
    auto* view = dynamic_cast<TextView*>(viewer->pages[0]->children.at(0));
    ASSERT_NE(nullptr, view);
    std::string joined;
    for (const std::string& line : view->getContainer()->lines)
        joined += line;
    EXPECT_EQ("Call " + word + " now.", joined) << "every letter is kept";

    gui.moveTo(630, 470);
    gui.drawGUI();
    const char* keep = std::getenv("BX_KEEP_SCREENSHOTS");
    ASSERT_TRUE(gui.window->saveScreenshot(std::string(keep ? keep : gui.dir.path()) + "/cutscene_word.png"));
    auto inked = [&](int x, int y, int w, int h) {
        for (Rgba px : gui.window->readPixels(x, y, w, h)) {
            if (px.r < 60 && px.g < 60 && px.b < 60)
                return true;
        }
        return false;
    };
    // The view spans GUI x 60..360 and y 300..420; its bar x 340..360, the grabber at its top
    // (400..420), the white track below it. The first three lines stand at 380..400, 360..380
    // and 340..360.
    EXPECT_FALSE(inked(342, 342, 16, 56)) << "no text over the scroll bar's track";
    EXPECT_TRUE(inked(65, 362, 200, 16)) << "the word goes on on the second line";
    EXPECT_TRUE(inked(65, 342, 100, 16)) << "and on the third";
}
