/*
 * Checks how text is wrapped into lines and how far it can then be scrolled or dragged. The
 * wrapping tests measure with a fixed-width font handed out by a stub renderer, so each expected
 * break follows from a byte count. The scrolling tests send wheel and click events through a
 * window harness, while the dragging test calls the component directly. GUI y grows upwards and a
 * component's y is its top edge, so a larger content y brings later lines into view.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/gui/GUIEnvironment.h"
#include "frontend/gui/Scrollbar.h"
#include "frontend/gui/TextArea.h"
#include "frontend/gui/TextContainer.h"
#include "frontend/gui/TextView.h"
#include "presentation/render/FontRenderer.h"
#include "support/GuiWindowHarness.h"
#include "support/NullRenderer.h"

namespace {

// Every byte is 10 pixels wide.
class TenPixelFont : public FontRenderer {
public:
    // Counting bytes, not characters, makes a two-byte character 20 wide, so five of them fill a
    // limit of 100.
    float textWidth(const std::string& text) override { return 10.0f * text.size(); }
};

class GuiTextWrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        renderer.fontsToHandOut = &font;
        setGUIRenderer(&renderer);
    }
    // The renderer is a member of the fixture, so the global pointer to it must be cleared before
    // the fixture is destroyed.
    void TearDown() override { setGUIRenderer(nullptr); }

    TenPixelFont font;
    NullRenderer renderer;
};

} // namespace

TEST_F(GuiTextWrapTest, WrapsAtTheWidthLessTheMarginsKeepingSpacesAndBreaks)
{
    // With a limit of 100, "abcd efgh " is 10 bytes and fits exactly, its trailing space included,
    // so "ijkl" starts the next line. A word wider than the limit first closes the current line,
    // even an empty one, which is why "" leads some results. It is then cut every 10 bytes, and
    // its last piece shares a line with the text that follows.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"two words fill the limit exactly", "abcd efgh ijkl", {"abcd efgh ", "ijkl"}},
        {"an over-long word is cut after an empty line and the text goes on after it", "abcdefghijklmno xy",
         {"", "abcdefghij", "klmno xy"}},
        {"an over-long word after others", "ab abcdefghijklmnopqrstuvwxy z",
         {"ab ", "abcdefghij", "klmnopqrst", "uvwxy z"}},
        {"the pieces of an over-long word keep its characters whole", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
         {"", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9"}},
        {"a line feed", "ab\ncd", {"ab", "cd"}},
        {"a lone line feed", "\n", {"", ""}},
        {"an empty text", "", {""}},
        {"runs of spaces stay", "a  b", {"a  b"}},
        {"a text ending with a break", "ab\n", {"ab", ""}},
        {"a carriage return and line feed end one line", "ab\r\ncd\r\n\r\nef", {"ab", "cd", "", "ef"}},
        {"a lone carriage return is a character", "ab\rcd", {"ab\rcd"}},
        {"a word too long for the rest of the line", "abcdefgh ij\nk", {"abcdefgh ", "ij", "k"}},
        {"a break before a word too wide gives its pieces their own lines", "abcdefghijklm\nx",
         {"", "abcdefghij", "klm", "x"}},
    };
    for (const Case& k : cases) {
        TextContainer c;
        c.setBounds(0, 100, 110, 20); // limit 100
        c.setText(k.text);
        EXPECT_EQ(k.lines, c.lines) << k.what;
        // The height becomes 20 per line in place of the one set above; empty text still counts as
        // one line.
        EXPECT_FLOAT_EQ(20.0f * k.lines.size(), c.h) << k.what;
    }

    // Narrower than a character, no piece could be shown: the word is left whole.
    TextContainer narrow;
    narrow.setBounds(0, 100, 15, 20); // limit 5
    narrow.setText("abc");
    EXPECT_EQ((std::vector<std::string>{"", "abc"}), narrow.lines);
}

TEST_F(GuiTextWrapTest, SuspendedLayoutWaitsAndANewWidthWaitsForTheNextText)
{
    TextView view;
    view.setBounds(0, 300, 130, 100); // the text 110 wide
    TextContainer* c = view.getContainer();
    c->setLayoutSuspended(true);
    view.setText("abcd efgh ijkl");
    EXPECT_TRUE(c->lines.empty());
    c->setLayoutSuspended(false);
    c->layoutText();
    ASSERT_EQ(2u, c->lines.size());

    // The text is now about 300 wide, enough for all 14 characters on one line, yet the two old
    // lines remain until text is appended. Appending wraps the whole text again, not just the new
    // part.
    view.setBounds(0, 300, 320, 100);
    EXPECT_EQ(2u, c->lines.size()) << "lines stay as wrapped for the old width";
    view.appendAndLayout('!');
    EXPECT_EQ((std::vector<std::string>{"abcd efgh ijkl!"}), c->lines);
    view.appendText(" mnop");
    EXPECT_EQ((std::vector<std::string>{"abcd efgh ijkl! mnop"}), c->lines);
}

TEST(GuiTextView, AWheelNotchOverTheTextScrollsItByTheGrabberStepTimesTheTextToViewRatio)
{
    GuiWindowHarness gui;
    ASSERT_TRUE(gui.ok()) << gui.error();
    auto* view = new TextView();
    gui.gm->root.addChildAtPosition(view);
    view->setBounds(100, 400, 300, 235); // window y 80 to 315
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += i ? "\nline" : "line";
    view->setText(text);
    TextContainer* c = view->getContainer();
    ASSERT_FLOAT_EQ(800, c->h);
    EXPECT_EQ(TextContainer::lineHeight * 40, c->h);

    gui.moveTo(150, 150);
    gui.press(5);
    gui.release(5);
    // One notch lowers the grabber by 20, from 400 to 380, and raises the text by 20 * 800 / 235,
    // about 68.
    EXPECT_NEAR(400 + 20 * 800.0 / 235.0, c->y, 0.01);
    EXPECT_FLOAT_EQ(380, view->scrollbar->grabber->y);
    // A left click on the text neither scrolls nor raises it.
    float top = c->y;
    gui.press(1);
    gui.release(1);
    EXPECT_FLOAT_EQ(top, c->y);
    EXPECT_EQ(view->children[0], c);

    // A new text keeps the scroll; the view's bounds bring it back to the top.
    view->setText("short");
    EXPECT_FLOAT_EQ(top, c->y);
    // Even unchanged bounds put the text's top back at the view's top, 400.
    view->setBounds(100, 400, 300, 235);
    EXPECT_FLOAT_EQ(400, c->y);
}

// A cut-scene's text block 130 high: past 42 lines the last ones could never be scrolled to.
TEST(GuiTextView, TheLastLineOfALongTextInASmallViewComesIntoView)
{
    GuiWindowHarness gui;
    ASSERT_TRUE(gui.ok()) << gui.error();
    auto* view = new TextView();
    gui.gm->root.addChildAtPosition(view);
    view->setBounds(100, 400, 300, 130); // window y 80 to 210
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += i ? "\nline" : "line";
    view->setText(text);
    TextContainer* c = view->getContainer();
    ASSERT_FLOAT_EQ(1200, c->h);

    gui.moveTo(150, 150);
    for (int i = 0; i < 200; ++i) {
        const float before = c->y;
        gui.press(5);
        // The plain ratio would give 20 * 1200 / 130, about 185 a notch, and skip lines in a view
        // 130 high. The cap is 130 - 20 = 110, plus half a pixel of tolerance.
        gui.release(5);
        // No notch moves the text by more than the view shows less a line.
        ASSERT_LE(c->y - before, 110.5f);
    }
    // The content's bottom edge is its top less its height of 1200, and the view spans y 270 to
    // 400.
    const float lastLineBottom = c->y - 1200;
    EXPECT_GE(lastLineBottom, 400 - 130 - 0.5f) << "the last line is above the view's bottom";
    EXPECT_LE(lastLineBottom + 20, 400.5f) << "and below its top";
}

TEST(GuiTextArea, DraggingMovesTextAndGrabberEachWithinItsOwnLimits)
{
    TextArea area;
    EXPECT_EQ(13u, area.lines.size());
    EXPECT_FLOAT_EQ(225, area.content->h);
    EXPECT_FLOAT_EQ(363, area.content->y);

    // Setting the flag by hand stands for a held button, as no manager delivers a press here.
    area.pressed = true;
    area.mouseMoved(0, 10);
    EXPECT_FLOAT_EQ(363 + 22.5f, area.content->y);
    EXPECT_FLOAT_EQ(354, area.grabber->y);

    TextArea fresh;
    fresh.pressed = true;
    // The grabber already sits at its top, so dragging up moves neither it nor the text.
    fresh.mouseMoved(0, -10);
    EXPECT_FLOAT_EQ(364, fresh.grabber->y);
    EXPECT_FLOAT_EQ(363, fresh.content->y);

    // Without a press nothing moves; hidden, only setPosition moves it.
    fresh.pressed = false;
    fresh.mouseMoved(0, 50);
    EXPECT_FLOAT_EQ(363, fresh.content->y);
    fresh.visible = false;
    fresh.moveBy(10, 0);
    EXPECT_FLOAT_EQ(64, fresh.x);
    // The children follow the new corner: the text is inset by 1, and the grabber's left edge lies
    // 20 inside the right edge, at 214.
    fresh.setPosition(74, 364);
    EXPECT_FLOAT_EQ(75, fresh.content->x);
    EXPECT_FLOAT_EQ(74 + 160 - 20, fresh.grabber->x);
}
