#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/gui/ListBox.h"
#include "frontend/gui/ListBoxItem.h"
#include "frontend/gui/ListBoxItemContainer.h"
#include "frontend/gui/Scrollbar.h"
#include "support/CommandLog.h"
#include "support/GuiWindowHarness.h"

namespace {

// Adds up what a scroll bar tells its parent.
class ScrollProbe : public GUIComponent {
public:
    void scrollBy(float, float dy) override
    {
        calls.push_back(dy);
        total += dy;
    }
    std::vector<float> calls;
    float total = 0;
};

// A scroll bar whose top is at GUI 300 and bottom at 100 (window y 180 to 380), at x 100 to 120.
class GuiScrollbarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gui.ok()) << gui.error();
        probe = new ScrollProbe();
        probe->setBounds(0, 0, 640, 480);
        gui.gm->root.addChild(probe);
        probe->setBounds(0, 480, 640, 480);
        bar = new Scrollbar();
        probe->addChildAtPosition(bar);
        bar->setBounds(100, 300, 20, 200);
        gui.moveTo(110, 250);
    }
    void wheel(int button, int notches = 1)
    {
        for (int i = 0; i < notches; ++i) {
            gui.press(button);
            gui.release(button);
        }
    }

    GuiWindowHarness gui;
    ScrollProbe* probe = nullptr;
    Scrollbar* bar = nullptr;
};

// A list whose top-left corner is at GUI (100, 400), 200 wide and 300 high: window y 80 to 380;
// rows span window x 100 to 280, the bar 280 to 300. Row i is at window y 80 + 20 i.
class GuiListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gui.ok()) << gui.error();
        list = new ListBox();
        gui.gm->root.addChildAtPosition(list);
        list->setBounds(100, 400, 200, 300);
        list->addActionListener(&actions);
    }
    void TearDown() override { list->listeners.clear(); }
    void fill(int rows)
    {
        for (int i = 0; i < rows; ++i)
            list->addItem("row " + std::to_string(i));
    }
    int rowWindowY(int row) const { return 80 + 20 * row + 10; }
    float rowTop(int row) const { return list->items.at(row)->y; }

    GuiWindowHarness gui;
    ListBox* list = nullptr;
    CommandLog actions;
};

} // namespace

TEST_F(GuiScrollbarTest, WheelNotchesMoveTheGrabberByItsHeightAndStopAtTheEnds)
{
    wheel(5);
    EXPECT_FLOAT_EQ(280, bar->grabber->y);
    EXPECT_EQ((std::vector<float>{20}), probe->calls);
    wheel(5, 9);
    EXPECT_FLOAT_EQ(120, bar->grabber->y);
    EXPECT_FLOAT_EQ(0, probe->calls.back()) << "the last notch found the grabber at the bottom";
    EXPECT_FLOAT_EQ(180, probe->total);

    bar->setBounds(100, 300, 20, 200);
    bar->grabber->y = 288; // 12 below the top
    probe->calls.clear();
    wheel(4);
    EXPECT_FLOAT_EQ(300, bar->grabber->y);
    EXPECT_EQ((std::vector<float>{-12}), probe->calls);
}

TEST_F(GuiScrollbarTest, ALeftClickOnTheTrackPagesNothing)
{
    gui.moveTo(110, 350);
    wheel(1);
    wheel(3);
    EXPECT_FLOAT_EQ(300, bar->grabber->y);
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(GuiScrollbarTest, ADragFollowsTheMouseBeyondTheBarAndComesBackAtOnce)
{
    gui.press();
    gui.moveBy(0, 500); // far below the bar and the window
    EXPECT_FLOAT_EQ(120, bar->grabber->y);
    EXPECT_FLOAT_EQ(180, probe->total);
    gui.moveBy(0, -30);
    EXPECT_FLOAT_EQ(150, bar->grabber->y) << "relative motion, whatever the mouse's place";
    gui.moveBy(7, 0);
    EXPECT_FLOAT_EQ(150, bar->grabber->y) << "sideways motion is ignored";
    gui.release();
    gui.moveBy(0, 40);
    EXPECT_FLOAT_EQ(150, bar->grabber->y) << "no drag without the button";
    EXPECT_FLOAT_EQ(150, probe->total);
}

TEST_F(GuiScrollbarTest, AHiddenBarStaysPutForDragsButFollowsSetPosition)
{
    bar->visible = false;
    bar->moveBy(10, 10);
    EXPECT_FLOAT_EQ(100, bar->x);
    bar->setPosition(200, 310);
    EXPECT_FLOAT_EQ(200, bar->x);
    EXPECT_FLOAT_EQ(200, bar->grabber->x);
    EXPECT_FLOAT_EQ(310, bar->grabber->y);
}

TEST_F(GuiScrollbarTest, ValueFollowsTheGrabberAndSettingItScrollsTheParent)
{
    bar->setRange(0, 90); // 180 pixels of travel
    bar->setValue(45);
    EXPECT_FLOAT_EQ(210, bar->grabber->y);
    EXPECT_FLOAT_EQ(90, probe->total);
    bar->setValue(1000);
    EXPECT_FLOAT_EQ(90, bar->getValue());
    EXPECT_FLOAT_EQ(120, bar->grabber->y);
    wheel(4);
    EXPECT_FLOAT_EQ(80, bar->getValue());
    bar->setRange(5, 5);
    bar->setValue(7);
    EXPECT_FLOAT_EQ(5, bar->getValue());
    EXPECT_FLOAT_EQ(300, bar->grabber->y) << "an empty range keeps the grabber at the top";
}

TEST_F(GuiListBoxTest, RowsStackTwentyPixelsApartInTheContainer)
{
    fill(3);
    EXPECT_FLOAT_EQ(list->container->y - 40, rowTop(2));
    EXPECT_FLOAT_EQ(60, list->container->h);
    EXPECT_FLOAT_EQ(180, list->items[2]->w);
    EXPECT_FLOAT_EQ(20, list->items[2]->h);
    list->setBounds(100, 400, 250, 300);
    EXPECT_FLOAT_EQ(230, list->items[0]->w);
}

TEST_F(GuiListBoxTest, ClickingARowWithAnyButtonTicksSelectsAndFiresSelchange)
{
    fill(3);
    EXPECT_EQ(-1, list->getSelectedIndex());
    gui.clickAt(150, rowWindowY(1));
    EXPECT_EQ(1, list->getSelectedIndex());
    EXPECT_EQ("row 1", list->getSelected()->getText());
    EXPECT_TRUE(list->items[1]->selected);
    EXPECT_EQ((std::vector<std::string>{"selchange"}), actions.commands);
    EXPECT_EQ(list, actions.sources[0]);
    EXPECT_EQ((std::vector<std::string>{"data/sounds/gui/MouseTick.wav"}), gui.sound.played);

    gui.clickAt(150, rowWindowY(2), 3);
    EXPECT_EQ(2, list->getSelectedIndex());
    EXPECT_FALSE(list->items[1]->selected);

    // A wheel notch over a row selects it and does not scroll.
    float top = rowTop(0);
    gui.clickAt(150, rowWindowY(0), 5);
    EXPECT_EQ(0, list->getSelectedIndex());
    EXPECT_FLOAT_EQ(top, rowTop(0));
    EXPECT_EQ(3u, actions.commands.size());
}

TEST_F(GuiListBoxTest, SelectIgnoresIndicesOutsideTheRowsAndRefiresForTheSameRow)
{
    fill(3);
    list->select(5);
    list->select(-1);
    list->select(3);
    EXPECT_TRUE(actions.commands.empty());
    EXPECT_EQ(nullptr, list->getSelected());
    list->select(1);
    list->select(1);
    EXPECT_EQ(2u, actions.commands.size());
    EXPECT_EQ(1, list->getSelectedIndex());
    list->select(0);
    EXPECT_FALSE(list->items[1]->selected);
    EXPECT_TRUE(list->items[0]->selected);
}

TEST_F(GuiListBoxTest, ThirtyRowsScrollTwoRowsPerNotchAndStopWithTheGrabber)
{
    fill(30); // 600 pixels in a 300-pixel list
    float rest = rowTop(0);
    gui.moveTo(290, 200);
    gui.press(5);
    gui.release(5);
    EXPECT_FLOAT_EQ(rest + 40, rowTop(0));

    gui.press();
    gui.moveBy(0, 1000);
    gui.release();
    EXPECT_FLOAT_EQ(rest + 560, rowTop(0));
    EXPECT_FLOAT_EQ(rest + 560 - 20 * 28, rowTop(28)) << "the last two rows are at the top";
    EXPECT_FLOAT_EQ(list->y, rowTop(28));
    EXPECT_FLOAT_EQ(rowTop(0), list->container->y) << "the rows stay with their container";

    // A notch over the empty part of the list scrolls back up.
    gui.moveTo(150, 300);
    gui.press(4);
    gui.release(4);
    EXPECT_FLOAT_EQ(rest + 520, rowTop(0));
}

TEST_F(GuiListBoxTest, FifteenRowsScrollOneRowPerNotch)
{
    fill(15);
    float rest = rowTop(0);
    gui.moveTo(290, 300);
    for (int i = 1; i <= 3; ++i) {
        gui.press(5);
        gui.release(5);
        EXPECT_FLOAT_EQ(rest + 20 * i, rowTop(0));
    }
}

// The load panel with hundreds of saves: past 225 rows in this list the grabber's travel fell
// short of the last rows, and every notch moved the rows by more than the list shows.
TEST_F(GuiListBoxTest, EveryRowOfAVeryLongListComesIntoViewByWheelAndByDrag)
{
    for (int rows : {226, 300, 1000}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        list->clear();
        fill(rows);
        // Whole within the list, give or take the rounding of many steps.
        auto shown = [&](int row) { return rowTop(row) <= list->y + 0.5f && rowTop(row) - 20 >= list->y - 300.5f; };
        std::vector<bool> seen(rows, false);
        auto look = [&] {
            for (int i = 0; i < rows; ++i)
                if (shown(i))
                    seen[i] = true;
        };
        look();
        gui.moveTo(290, 200);
        float grabberBefore = 0;
        int notches = 0;
        do {
            grabberBefore = list->scrollbar->grabber->y;
            gui.press(5);
            gui.release(5);
            look();
        } while (list->scrollbar->grabber->y != grabberBefore && ++notches < 2000);
        for (int i = 0; i < rows; ++i)
            EXPECT_TRUE(seen[i]) << "row " << i << " was never shown by the wheel";
        EXPECT_TRUE(shown(rows - 1)) << "the last row with the grabber at the bottom";

        // Back to the top with the wheel, then all the way down by a drag.
        for (int i = 0; i < 2000 && list->scrollbar->grabber->y < list->y; ++i) {
            gui.press(4);
            gui.release(4);
        }
        ASSERT_TRUE(shown(0));
        gui.moveTo(290, 90);
        gui.press();
        gui.moveBy(0, 1000);
        gui.release();
        EXPECT_TRUE(shown(rows - 1)) << "the last row at the end of a drag";
    }
}

TEST_F(GuiListBoxTest, ScrollingNeverLeavesTheRowsBeyondTheirContainer)
{
    fill(2); // 40 pixels of rows in a 300-pixel list: each notch moves them 40 / 300 of 20
    for (int i = 0; i < 20; ++i)
        list->scrollBy(0, 400);
    EXPECT_FLOAT_EQ(list->y - 1 + 40, list->container->y);
    EXPECT_FLOAT_EQ(list->container->y, rowTop(0));
    for (int i = 0; i < 20; ++i)
        list->scrollBy(0, -400);
    EXPECT_FLOAT_EQ(list->y - 1, list->container->y);
    EXPECT_FLOAT_EQ(list->container->y, rowTop(0));
}

TEST_F(GuiListBoxTest, ClearingAScrolledListResetsSelectionAndScroll)
{
    fill(30);
    list->select(4);
    gui.moveTo(290, 200);
    gui.press(5);
    gui.release(5);
    ASSERT_GT(list->container->y, list->y);

    list->clear();
    EXPECT_EQ(-1, list->getSelectedIndex());
    EXPECT_EQ(nullptr, list->getSelected());
    EXPECT_TRUE(list->items.empty());
    EXPECT_FLOAT_EQ(0, list->container->h);
    EXPECT_FLOAT_EQ(list->y, list->container->y);
    EXPECT_FLOAT_EQ(list->y, list->scrollbar->grabber->y);

    list->addItem("fresh");
    EXPECT_FLOAT_EQ(list->y, rowTop(0));
    gui.clickAt(150, rowWindowY(0));
    EXPECT_EQ("fresh", list->getSelected()->getText());
}

TEST_F(GuiListBoxTest, RemovingARowClosesTheGapAndNeverLeavesADeletedSelection)
{
    fill(4);
    list->select(2);
    list->removeItem(0);
    EXPECT_EQ(1, list->getSelectedIndex()) << "row 2 moved up to index 1";
    EXPECT_FLOAT_EQ(list->container->y - 20, rowTop(1));
    EXPECT_FLOAT_EQ(60, list->container->h);
    list->removeItem(1);
    EXPECT_EQ(nullptr, list->getSelected());
    EXPECT_EQ(-1, list->getSelectedIndex());
    list->removeItem(7);
    EXPECT_EQ(2u, list->items.size());
    EXPECT_EQ("row 1", list->items[0]->getText());
    EXPECT_EQ("row 3", list->items[1]->getText());
    EXPECT_FLOAT_EQ(list->container->y - 20, rowTop(1));
}

TEST_F(GuiListBoxTest, AHiddenListIgnoresDragsButFollowsSetPosition)
{
    fill(2);
    list->visible = false;
    list->moveBy(10, 10);
    EXPECT_FLOAT_EQ(100, list->x);
    list->setPosition(120, 420);
    EXPECT_FLOAT_EQ(120, list->items[0]->x);
    EXPECT_FLOAT_EQ(300, list->scrollbar->x);
}

TEST_F(GuiListBoxTest, AReleaseAwayFromThePressedRowNeverClicksIt)
{
    fill(3);
    // Pressed on row 0, then one fast motion to row 2: the manager still sees row 0 hovered.
    gui.moveTo(150, rowWindowY(0));
    gui.press();
    gui.jumpTo(150, rowWindowY(2));
    gui.release();
    EXPECT_EQ(-1, list->getSelectedIndex());

    // Pressed on row 1 and released outside every component: the press ends there, so a
    // later release over row 1 from a press elsewhere does not click it either.
    gui.moveTo(150, rowWindowY(1));
    gui.press();
    gui.jumpTo(0, 0);
    gui.release();
    gui.moveTo(150, 350); // the list below its rows
    gui.press();
    gui.moveTo(150, rowWindowY(1));
    gui.release();
    EXPECT_EQ(-1, list->getSelectedIndex());
    EXPECT_TRUE(actions.commands.empty());
}
