/*
 * Checks how frames are dragged, closed and returned from, mostly with mouse and key input sent
 * through a real window. The fixture builds a menu with a button and a sub-menu whose returnTo is
 * that menu, so closing the sub-menu, by its close button or by ESCAPE, should bring the menu back
 * with the focus. Mouse positions are in window coordinates, y downwards, while bounds are in GUI
 * coordinates, y upwards; in the 480-high window one is 480 minus the other.
 */
#include <gtest/gtest.h>

#include <SDL/SDL_keysym.h>

#include "frontend/gui/Button.h"
#include "frontend/gui/Frame.h"
#include "frontend/gui/FrameButtonListener.h"
#include "frontend/gui/IGUIFactory.h"
#include "frontend/gui/ImageButton.h"
#include "support/GuiWindowHarness.h"

namespace {

// Two frames in a real window: a menu and a sub-menu that returns to it. The menu's top-left
// corner is at GUI (100, 450), window (100, 30).
class GuiFrameTest : public ::testing::Test {
protected:
    // A child's bounds are an offset from its parent's corner until it is added: okButton's (20,
    // 50) becomes GUI (120, 400). Both frames get their bounds again after joining the root, which
    // fixes their final place on screen. The savedPosition set here is where restorePosition()
    // takes the menu back to.
    void SetUp() override
    {
        ASSERT_TRUE(gui.ok()) << gui.error();
        menu = gui.gm->getFactory()->createFrame();
        menu->setBounds(100, 450, 300, 200);
        menu->savedPosition.setXYZ(100, 450, 0);
        okButton = gui.gm->getFactory()->createButton();
        okButton->setBounds(20, 50, 100, 32); // offset from the menu's corner
        menu->addChild(okButton);
        gui.gm->root.addChild(menu);
        menu->setBounds(100, 450, 300, 200);

        sub = gui.gm->getFactory()->createFrame();
        sub->setBounds(0, 0, 200, 150);
        gui.gm->root.addChild(sub);
        sub->setBounds(300, 300, 200, 150);
        sub->returnTo = menu;
        subButton = new Button();
        subButton->setBounds(10, 40, 80, 30);
        sub->addChild(subButton);
    }

    GuiWindowHarness gui;
    Frame* menu = nullptr;
    Frame* sub = nullptr;
    Button* okButton = nullptr;
    Button* subButton = nullptr;
};

} // namespace

TEST_F(GuiFrameTest, TheCloseButtonSitsInTheTitleBarsTopRightCorner)
{
    Frame f;
    f.setBounds(100, 500, 300, 200);
    // The button starts 20 in from the frame's right edge, 100 + 300 - 20, and 7 below its top,
    // 500 - 7.
    EXPECT_FLOAT_EQ(380, f.closeButton->x);
    EXPECT_FLOAT_EQ(493, f.closeButton->y);
    EXPECT_FLOAT_EQ(16, f.closeButton->w);
    EXPECT_FLOAT_EQ(16, f.closeButton->h);
    EXPECT_EQ("closeframe", f.closeButton->command);
    EXPECT_EQ("data/sounds/gui/MenuSmoothClose.wav", f.closeButton->clickSound);
    EXPECT_EQ("data/gui/butclose.png", f.closeButton->normalImage);
    // A fresh frame has it there too, from its default bounds.
    Frame fresh;
    EXPECT_FLOAT_EQ(64 + 200 - 20, fresh.closeButton->x);
    EXPECT_FLOAT_EQ(364 - 7, fresh.closeButton->y);
}

TEST_F(GuiFrameTest, DraggingTheTitleBarMovesTheFrameAndItsWidgetsButNotItsSavedPlace)
{
    gui.moveTo(200, 40); // title bar
    gui.press();
    gui.moveBy(30, 10);
    gui.moveBy(20, 10);
    gui.release();
    // The two moves add up to 50 right and 20 down, so x rises to 150 while GUI y falls from 450
    // to 430. The children shift by the same amount.
    EXPECT_FLOAT_EQ(150, menu->x);
    EXPECT_FLOAT_EQ(430, menu->y);
    EXPECT_FLOAT_EQ(170, okButton->x);
    EXPECT_FLOAT_EQ(380, okButton->y);
    EXPECT_FLOAT_EQ(150 + 300 - 20, menu->closeButton->x);
    EXPECT_FLOAT_EQ(100, menu->savedPosition.x);

    // Motion without a button held drags nothing.
    gui.moveBy(40, 40);
    EXPECT_FLOAT_EQ(150, menu->x);
    menu->restorePosition();
    EXPECT_FLOAT_EQ(100, menu->x);
    EXPECT_FLOAT_EQ(120, okButton->x);
}

TEST_F(GuiFrameTest, PressingAWidgetDragsNothing)
{
    gui.moveTo(150, 90); // on okButton: GUI (150, 390)
    gui.press();
    gui.moveBy(50, 50);
    gui.release();
    EXPECT_FLOAT_EQ(100, menu->x);
    EXPECT_FLOAT_EQ(450, menu->y);
}

TEST_F(GuiFrameTest, TheCloseButtonHidesTheSubMenuAndShowsItsReturnPanelAtItsSavedPlace)
{
    // The menu is hidden and moved off its saved place first, so the checks below show that
    // closing the sub-menu both shows it and restores its position. It must also take the focus
    // and come to the front of the root's children.
    menu->visible = false;
    menu->setPosition(10, 470); // dragged away earlier
    gui.clickAt(300 + 200 - 12, 480 - 300 + 12); // the sub-menu's close button
    EXPECT_FALSE(sub->visible);
    EXPECT_TRUE(menu->visible);
    EXPECT_FLOAT_EQ(100, menu->x);
    EXPECT_EQ(menu, gui.gm->focused);
    EXPECT_EQ(menu, gui.gm->root.children.front());
    EXPECT_EQ((std::vector<std::string>{"data/sounds/gui/MenuSmoothClose.wav"}), gui.sound.played);
}

TEST_F(GuiFrameTest, EscapeClosesTheInnermostFrameSilentlyAndASecondOneReachesTheRoot)
{
    // The click is there to give subButton the focus, so that ESCAPE starts inside the sub-menu.
    // Only that frame may close: if the key travelled further, more than the innermost frame would
    // react.
    gui.clickAt(320, 240); // subButton: focused, inside the sub-menu
    ASSERT_EQ(subButton, gui.gm->focused);
    gui.sound.played.clear();
    gui.tap(SDLK_ESCAPE, 27);
    EXPECT_FALSE(sub->visible);
    EXPECT_TRUE(menu->visible);
    EXPECT_EQ(menu, gui.gm->focused);
    EXPECT_TRUE(gui.sound.played.empty()) << "ESCAPE closes without the click sound";

    // The menu has nothing to return to: it hides and gives the focus to its parent, the root
    // here, which cannot take it; the next ESCAPE from a component of the root hides the GUI.
    gui.tap(SDLK_ESCAPE, 27);
    EXPECT_FALSE(menu->visible);
    EXPECT_TRUE(gui.guiShown);
    // A component directly under the root has no frame above it to stop ESCAPE, so the key gets to
    // the root. Window (10, 400) is GUI (10, 80), inside its bounds.
    auto* loose = new GUIComponent();
    loose->setBounds(0, 100, 50, 50);
    gui.gm->root.addChild(loose);
    loose->setBounds(0, 100, 50, 50);
    gui.clickAt(10, 400);
    ASSERT_EQ(loose, gui.gm->focused);
    {
        StdoutCapture quiet;
        gui.tap(SDLK_ESCAPE, 27);
    }
    EXPECT_FALSE(gui.guiShown);
    EXPECT_EQ("game", gui.input.currentTarget);
}

TEST_F(GuiFrameTest, KeysAWidgetLeavesGoNoFurtherThanItsFrame)
{
    struct Catcher : GUIComponent {
        void keyDown(int, int, const std::string& k) override { keys.push_back(k); }
        void keyUp(int, int, const std::string& k) override { keys.push_back("up " + k); }
        std::vector<std::string> keys;
    } catcher;
    Frame* f = new Frame();
    Button* b = new Button();
    f->addChild(b);
    catcher.addChild(f);
    // The handlers are called directly, so no focus or window is needed.
    b->keyDown('a', 'a', "A");
    b->keyUp('a', 0, "A");
    EXPECT_TRUE(catcher.keys.empty());
    EXPECT_TRUE(f->visible);
}

TEST(GuiFrameListener, IgnoresOtherCommandsAndOnlyHidesAHolderThatIsNoFrame)
{
    FrameButtonListener listener;
    GUIComponent holder;
    auto* button = new Button();
    holder.addChild(button);
    listener.actionPerformed("other", button);
    EXPECT_TRUE(holder.visible);
    listener.actionPerformed("closeframe", button);
    EXPECT_FALSE(holder.visible);
    // A null source has to be tolerated; the check is simply that the call returns.
    listener.actionPerformed("closeframe", nullptr);
}
