/*
 * Drives the GUI's input widgets with simulated mouse and key events in a real window, then checks
 * their public state, the sounds they played and what their listeners heard. The fixture opens the
 * window and a panel, and the tests place a widget at a fixed corner, where window point (150, 90)
 * hits it. Window y grows downwards and GUI y upwards, so GUI y is 480 minus window y here. A
 * closing test needs no window and checks the defaults of the widgets that the factory makes.
 */
#include <gtest/gtest.h>

#include <SDL/SDL_keysym.h>

#include <map>
#include <string>
#include <vector>

#include "frontend/gui/ActionListener.h"
#include "frontend/gui/Button.h"
#include "frontend/gui/Clock.h"
#include "frontend/gui/DefaultGUIFactory.h"
#include "frontend/gui/Frame.h"
#include "frontend/gui/ImageButton.h"
#include "frontend/gui/KeyBindBox.h"
#include "frontend/gui/KeyBindBoxListener.h"
#include "frontend/gui/Label.h"
#include "frontend/gui/Picture.h"
#include "frontend/gui/Slider.h"
#include "frontend/gui/SliderLabelListener.h"
#include "frontend/gui/TextArea.h"
#include "frontend/gui/TextBox.h"
#include "frontend/gui/TransFrame.h"
#include "frontend/gui/ValueBox.h"
#include "support/CommandLog.h"
#include "support/GuiWindowHarness.h"

namespace {

// One widget of the kind under test inside a frame, in a real window. The widget's top-left
// corner is at GUI (100, 400), window (100, 80).
class GuiInputWidgetTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes googletest skip the test body, so no test goes on with a null
    // panel. The panel spans GUI x 50 to 550 and y 450 down to 50, which leaves room in the window
    // to press outside it.
    void SetUp() override
    {
        ASSERT_TRUE(gui.ok()) << gui.error();
        panel = gui.gm->getFactory()->createFrame();
        gui.gm->root.addChildAtPosition(panel);
        panel->setBounds(50, 450, 500, 400);
    }
    // Returns the widget under its own type, so a test reaches that class's members without a
    // cast. The bounds are GUI coordinates of the window, not offsets within the panel, and h
    // extends downwards: a widget 32 high covers window y 80 to 112. Two widgets placed this way
    // share one corner.
    template <class W> W* place(W* widget, float w, float h)
    {
        panel->addChildAtPosition(widget);
        widget->setBounds(100, 400, w, h);
        return widget;
    }
    // Gives a copy, so a test that wants to forget earlier sounds clears gui.sound.played itself.
    std::vector<std::string> played() const { return gui.sound.played; }
    // back() on an empty vector is undefined, so silence comes back as a text that cannot be
    // mistaken for a sound path and reads clearly in a failure message.
    std::string lastPlayed() const { return gui.sound.played.empty() ? "(nothing)" : gui.sound.played.back(); }

    GuiWindowHarness gui;
    Frame* panel = nullptr;
};

// The two vectors grow together: entry i of both belongs to the same call, and their size is the
// number of notifications.
class RecordingSliderListener : public SliderListener {
public:
    void valueChanged(Slider* source, float value) override
    {
        sources.push_back(source);
        values.push_back(value);
    }
    std::vector<Slider*> sources;
    std::vector<float> values;
};

// Capturing a key can take it away from another row, so a change reported by one row refreshes all
// of them. The rows are plain pointers that the test fills in, and changes counts the reports, not
// the refreshed rows.
class Refresher : public KeyBindBoxListener {
public:
    void bindChanged() override
    {
        ++changes;
        for (KeyBindBox* row : rows)
            row->refreshLabel();
    }
    std::vector<KeyBindBox*> rows;
    int changes = 0;
};

} // namespace

TEST_F(GuiInputWidgetTest, ATextBoxTakesLettersDigitsAndSpacesWithShiftAndCapsLock)
{
    TextBox* box = place(new TextBox(), 200, 32);
    gui.clickAt(150, 90);
    ASSERT_EQ(box, gui.gm->focused);
    EXPECT_TRUE(gui.sound.played.empty()) << "a click only takes the focus";
    EXPECT_TRUE(box->focused);

    gui.tap(SDLK_a, 'a');
    gui.tap(SDLK_b, 'b');
    gui.tap(SDLK_SPACE, ' ');
    // From here the key and the modifiers decide what is typed, not the character sent along: 'b'
    // with CapsLock gives "B", and the 1 key with Shift gives "1" although its character is '!'.
    gui.tap(SDLK_a, 'A', KMOD_LSHIFT);
    gui.tap(SDLK_b, 'b', KMOD_CAPS);
    gui.tap(SDLK_1, '!', KMOD_RSHIFT);
    gui.tap(SDLK_2, '2');
    EXPECT_EQ("ab AB12", box->text);

    // Keypad digits type only while NumLock is on.
    gui.tap(SDLK_KP1, '1', KMOD_NUM);
    gui.tap(SDLK_KP2, 0);
    EXPECT_EQ("ab AB121", box->text);

    // Each press takes one character off the end: "ab AB121" becomes "ab AB12", then "ab AB1".
    gui.tap(SDLK_BACKSPACE, 8);
    gui.tap(SDLK_BACKSPACE, 8);
    EXPECT_EQ("ab AB1", box->text);
    // Forgets the ticks of the typing above, so the checks below count only the keys that type
    // nothing.
    gui.sound.played.clear();

    // Backquote: nothing at all. ESCAPE and punctuation tick and stop here: the frame stays.
    gui.tap(SDLK_BACKQUOTE, '`');
    EXPECT_TRUE(gui.sound.played.empty());
    gui.tap(SDLK_ESCAPE, 27);
    gui.tap(SDLK_PERIOD, '.');
    EXPECT_EQ("ab AB1", box->text);
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ((std::vector<std::string>(2, "data/sounds/gui/MouseTick.wav")), gui.sound.played);

    // Backspace with nothing to remove must leave the text empty. The key goes straight to the
    // widget, which needs neither a window nor the focus for this.
    TextBox empty;
    empty.keyDown(SDLK_BACKSPACE, 8, "backspace");
    EXPECT_EQ("", empty.text);
}

TEST_F(GuiInputWidgetTest, ATextBoxCaretBlinksOnlyWhileFocused)
{
    TextBox* box = place(new TextBox(), 200, 32);
    box->text = "name";
    float now = 1000;
    // The clock reads this local by reference, so the test moves time on by hand and the blink
    // does not depend on how fast the machine draws.
    setTickSource([&now] { return now; });
    gui.clickAt(150, 90);
    bool seenOn = false, seenOff = false;
    // Twelve frames of 200 ticks take the clock from 1000 to 3400. The test asks only that both
    // caret states turn up in that span, which leaves the exact period and the starting phase
    // open.
    for (int frame = 0; frame < 12; ++frame) {
        now += 200;
        gui.drawGUI();
        (box->caretVisible ? seenOn : seenOff) = true;
    }
    // The tick source refers to a local of this test, so it is taken out before that local ends.
    setTickSource(nullptr);
    EXPECT_TRUE(seenOn);
    EXPECT_TRUE(seenOff);
}

// The slider is 170 wide and its grabber travels 150 pixels, so with a range of 0 to 20 each pixel
// is worth 20 / 150. The label shares the slider's corner, yet the press at (110, 90), which lies
// within both, still drags the slider.
TEST_F(GuiInputWidgetTest, ASliderDraggedWithTheMouseReportsItsValueToItsLabel)
{
    Slider* slider = place(gui.gm->getFactory()->createSlider(), 170, 20);
    Label* label = place(gui.gm->getFactory()->createLabel(), 60, 20);
    SliderLabelListener toLabel(label, 2);
    // Hooked up before the first setValue, since it is that call which writes the opening "0" into
    // the label.
    slider->listener = &toLabel;
    slider->setRange(0, 20);
    slider->setValue(0);
    EXPECT_EQ("0", label->text);

    gui.moveTo(110, 90);
    gui.press();
    EXPECT_EQ((std::vector<std::string>{"data/sounds/gui/MouseTick.wav"}), played());
    // Far past the right end and well below the slider: the grabber stops at its last position, x
    // 250, and the drag goes on although the pointer has left the widget.
    gui.moveBy(1000, 300);
    EXPECT_FLOAT_EQ(20, slider->getValue());
    EXPECT_FLOAT_EQ(100 + 150, slider->grabber->x);
    // The grabber moves back at once from where it stopped, without first making up the overshoot:
    // 250 - 75 = 175, which is 75 of 150 pixels and so the value 10.
    gui.moveBy(-75, 0);
    EXPECT_FLOAT_EQ(10, slider->getValue());
    EXPECT_EQ("10", label->text);
    // 68 of 150 pixels give 68 * 20 / 150 = 9.066..., which the label cuts to "9.0". The 10 before
    // it had no dot, so nothing was cut.
    gui.moveBy(-7, 0);
    EXPECT_EQ("9.0", label->text) << "cut, not rounded, to two characters from the dot";
    gui.release();
    EXPECT_EQ("data/sounds/gui/MouseSquare.wav", lastPlayed());

    // A release over the slider that was not pressed there still plays the square sound.
    gui.sound.played.clear();
    gui.moveTo(620, 460); // beside the panel
    gui.press();
    gui.moveTo(150, 90);
    gui.release();
    EXPECT_EQ("data/sounds/gui/MouseSquare.wav", lastPlayed());
    // The listener is a local, while the slider lives until the fixture goes, so the slider must
    // not keep the pointer.
    slider->listener = nullptr;
}

TEST_F(GuiInputWidgetTest, SliderValuesAreClampedAndAnEmptyRangeShowsItsMinimumAtTheLeft)
{
    Slider* slider = place(new Slider(), 170, 20);
    RecordingSliderListener heard;
    slider->listener = &heard;
    // Each case sets a range, then a value, and expects the clamped value and the grabber's offset
    // from the left end. For 0.1 to 10 set to 2, the offset is 150 * (2 - 0.1) / (10 - 0.1), about
    // 28.8 pixels. With 5 to 5 that division would be by zero, so the offset is expected to be 0.
    struct Case {
        float min, max, set, value, grabberOffset;
    } cases[] = {
        {0.1f, 10, 2, 2, 150 * 1.9f / 9.9f},
        {0, 20, 50, 20, 150},
        {0, 20, -3, 0, 0},
        {5, 5, 7, 5, 0},
        {5, 5, 1, 5, 0},
    };
    for (const Case& k : cases) {
        slider->setRange(k.min, k.max);
        slider->setValue(k.set);
        EXPECT_FLOAT_EQ(k.value, slider->getValue()) << k.min << ".." << k.max << " set " << k.set;
        EXPECT_NEAR(100 + k.grabberOffset, slider->grabber->x, 0.001) << k.min << ".." << k.max;
    }
    // One report for each of the five setValue calls and none for setRange. The last two cases
    // both end at 5, so a value that did not change is reported as well.
    EXPECT_EQ(5u, heard.values.size());
    EXPECT_EQ(slider, heard.sources[0]);

    // Dragging an empty range keeps the minimum.
    gui.moveTo(110, 90);
    gui.press();
    gui.moveBy(60, 0);
    EXPECT_FLOAT_EQ(5, slider->getValue());
    gui.release();

    // With notify off nobody hears, by setting or by dragging.
    heard.values.clear();
    slider->setNotify(false);
    slider->setRange(0, 20);
    // The value 4 in 0 to 20 puts the grabber 30 pixels from the left. The press at x 110 lies to
    // the left of it and does not pull it to the pointer, so the move of 30 ends at 60 pixels,
    // which is 60 * 20 / 150 = 8.
    slider->setValue(4);
    gui.moveTo(110, 90);
    gui.press();
    gui.moveBy(30, 0);
    gui.release();
    EXPECT_TRUE(heard.values.empty());
    EXPECT_FLOAT_EQ(8, slider->getValue()) << "the drag starts from where the value put the grabber";
    slider->listener = nullptr;
}

// The left button, the right button and the wheel each step to the next value, wrapping from the
// last to the first. The action listener is there only to show that no command is fired.
TEST_F(GuiInputWidgetTest, AValueBoxCyclesItsValuesWithEveryClickAndFiresNothing)
{
    ValueBox* box = place(gui.gm->getFactory()->createValueBox(), 200, 32);
    CommandLog listener;
    box->addActionListener(&listener);
    box->caption = "VSync";
    box->addValue("On");
    box->addValue("Off");
    EXPECT_EQ("VSync : On", box->displayText);
    gui.clickAt(150, 90);
    EXPECT_EQ("Off", box->value);
    EXPECT_EQ("VSync : Off", box->displayText);
    gui.clickAt(150, 90, 5); // the wheel steps it too
    EXPECT_EQ("VSync : On", box->displayText);
    // This steps to "Off", so the "On" checked after the addition can only come from the addition
    // itself.
    gui.clickAt(150, 90, 3);
    box->addValue("Auto");
    EXPECT_EQ("On", box->value) << "an addition shows the first value again";
    box->setValue("Auto");
    EXPECT_EQ("VSync : Auto", box->displayText);
    // Values are matched by exact case, and one that is not in the list leaves the current value
    // alone.
    box->setValue("auto");
    EXPECT_EQ("Auto", box->value);
    EXPECT_TRUE(listener.commands.empty());
    EXPECT_EQ((std::vector<std::string>(3, "data/sounds/gui/MouseTick.wav")), played());
    // The box outlives the local listener, so its list is emptied before the listener ends.
    box->listeners.clear();

    // Without a caption the value stands alone, with no " : " before it.
    ValueBox bare;
    bare.addValue("800x600");
    EXPECT_EQ("800x600", bare.displayText);
}

// With nothing to step through, current stays at -1 and the click must not index the empty list.
// The caption is not shown by itself either.
TEST_F(GuiInputWidgetTest, AValueBoxWithoutValuesOnlyTicks)
{
    ValueBox* box = place(new ValueBox(), 200, 32);
    box->caption = "Mode";
    gui.clickAt(150, 90);
    gui.clickAt(150, 90);
    EXPECT_EQ("", box->value);
    EXPECT_EQ("", box->displayText);
    EXPECT_EQ(-1, box->current);
    EXPECT_EQ(2u, played().size());
}

// Each row shows up to two keys bound to its command, and a capture replaces the first one shown.
// The expected labels follow from the key order: a, left and z start out as move-left keys, and
// after "q" takes the place of "a" the order is left, q, z, which shows as "left or q".
TEST_F(GuiInputWidgetTest, AKeyBindBoxCapturesAKeyAndAMouseButtonIntoTheKeyBinds)
{
    gui.keys.binds = {{"a", "+moveleft"}, {"left", "+MoveLeft"}, {"z", "+moveleft"}, {"x", "+moveleft;+attack"},
                      {"d", "+moveright"}, {"k", ""}};
    Refresher refresher;
    KeyBindBox* left = place(gui.gm->getFactory()->createKeyBindBox(), 300, 32);
    left->caption = "Left";
    left->bindCommand = "+moveleft";
    left->listener = &refresher;
    KeyBindBox* right = new KeyBindBox();
    panel->addChildAtPosition(right);
    right->setBounds(100, 300, 300, 32);
    right->caption = "Right";
    right->bindCommand = "+moveright";
    right->listener = &refresher;
    refresher.rows = {left, right};
    left->refreshLabel();
    right->refreshLabel();
    // In key order; the bind typed "+MoveLeft" counts, the third key and the compound bind do not.
    EXPECT_EQ("Left : a or left", left->displayText);
    EXPECT_EQ("Right : d", right->displayText);

    gui.clickAt(150, 90);
    EXPECT_TRUE(left->capturing);
    EXPECT_EQ("data/sounds/gui/MouseTick.wav", lastPlayed());
    gui.tap(SDLK_q, 'q');
    EXPECT_FALSE(left->capturing);
    EXPECT_EQ("data/sounds/gui/MouseSquare.wav", lastPlayed());
    // Absence is checked with count, because operator[] on a map would add an empty entry for the
    // missing key.
    EXPECT_EQ(0u, gui.keys.binds.count("a"));
    EXPECT_EQ("+moveleft", gui.keys.binds["q"]);
    EXPECT_EQ(1, refresher.changes);
    EXPECT_EQ("Left : left or q", left->displayText);

    // Capturing the left button over the box binds MOUSE1 in place of the first key shown.
    gui.clickAt(150, 90);
    ASSERT_TRUE(left->capturing);
    gui.clickAt(150, 90);
    EXPECT_FALSE(left->capturing);
    EXPECT_EQ(0u, gui.keys.binds.count("left"));
    EXPECT_EQ("+moveleft", gui.keys.binds["mouse1"]);
    EXPECT_EQ("Left : mouse1 or q", left->displayText);

    // Taking a key of another command moves it here; the other row loses it at the refresh.
    gui.clickAt(150, 90);
    // "d" replaces "mouse1", the first key shown on this row, and belonged to the other row until
    // now. That row's label can only follow because the listener refreshes both rows.
    gui.tap(SDLK_d, 'd');
    EXPECT_EQ("+moveleft", gui.keys.binds["d"]);
    EXPECT_EQ("Right : unbound", right->displayText);
    EXPECT_EQ("Left : d or q", left->displayText);

    // Scrolling over an idle row changes nothing; a wheel notch while capturing binds the wheel.
    const std::map<std::string, std::string> before = gui.keys.binds;
    for (int notch = 0; notch < 4; ++notch)
        gui.clickAt(150, 90, notch % 2 == 0 ? 5 : 4);
    // The even number of notches returns to the start if each one stepped something, so the check
    // on the binds matters as much as the one on the capture.
    EXPECT_FALSE(left->capturing);
    EXPECT_EQ(before, gui.keys.binds);
    gui.clickAt(150, 90);
    gui.clickAt(150, 90, 4);
    EXPECT_EQ("+moveleft", gui.keys.binds["mwheelup"]);
}

TEST_F(GuiInputWidgetTest, AKeyBindBoxRefusesBackquoteAndNamelessKeysAndEscapeOnlyEndsCapture)
{
    gui.keys.binds = {{"a", "+attack"}};
    KeyBindBox* box = place(new KeyBindBox(), 300, 32);
    box->caption = "Fire";
    box->bindCommand = "+attack";
    box->refreshLabel();
    gui.clickAt(150, 90);
    // The click that began the capture has ticked, so that sound is dropped before silence is
    // checked.
    gui.sound.played.clear();
    const std::map<std::string, std::string> before = gui.keys.binds;

    gui.tap(SDLK_BACKQUOTE, '`');
    gui.tap(7, 7); // a key the key-name table has no name for
    gui.clickAt(150, 90, 9);   // and a mouse button without a name
    EXPECT_TRUE(box->capturing);
    EXPECT_TRUE(gui.sound.played.empty());
    // An empty name passed in directly is refused too: it neither adds an entry under "" nor
    // removes the key shown now.
    box->bindKey("");
    EXPECT_EQ(before, gui.keys.binds);
    EXPECT_EQ(0u, gui.keys.binds.count(""));

    gui.tap(SDLK_ESCAPE, 27);
    EXPECT_FALSE(box->capturing);
    EXPECT_EQ((std::vector<std::string>{"data/sounds/gui/MousePulse.wav"}), played());
    EXPECT_EQ(before, gui.keys.binds);
    EXPECT_TRUE(panel->visible) << "ESCAPE during capture keeps the panel open";

    // Idle, other keys are dropped and ESCAPE closes the panel like any frame.
    gui.tap(SDLK_w, 'w');
    EXPECT_EQ(before, gui.keys.binds);
    gui.tap(SDLK_ESCAPE, 27);
    EXPECT_FALSE(panel->visible);
}

// No listener is attached here, so nothing refreshes the label after a bind and it keeps the name
// exactly as given, while the table stores the name in lower case.
TEST_F(GuiInputWidgetTest, AnUnboundCommandShowsUnboundAndBindingRemovesNothing)
{
    gui.keys.binds = {{"a", "+attack"}};
    KeyBindBox* box = place(new KeyBindBox(), 300, 32);
    box->caption = "Jump";
    box->bindCommand = "+jump";
    box->refreshLabel();
    EXPECT_EQ("Jump : unbound", box->displayText);
    box->bindKey("SPACE");
    EXPECT_EQ("+attack", gui.keys.binds["a"]);
    EXPECT_EQ("+jump", gui.keys.binds["space"]);
    EXPECT_EQ("Jump : SPACE", box->displayText) << "shown as given until the next refresh";
    // Bound again without a refresh in between: the key shown as typed is still the one replaced.
    box->bindKey("J");
    // The label still says "SPACE" while the table holds "space", so the replaced key is found
    // only if the shown name is lower-cased first.
    EXPECT_EQ(0u, gui.keys.binds.count("space"));
    EXPECT_EQ("+jump", gui.keys.binds["j"]);
}

// Uses TEST without the fixture, so the widgets are made with no window open. The calls go through
// the interface reference, as callers that know only IGUIFactory make them.
TEST(GuiWidgetFactory, EachOfTheTenOperationsMakesANewWidgetWithItsDefaults)
{
    DefaultGUIFactory factory;
    IGUIFactory& f = factory;
    Button* button = f.createButton();
    Label* label = f.createLabel();
    Clock* clock = f.createClock();
    Frame* frame = f.createFrame();
    KeyBindBox* keyBind = f.createKeyBindBox();
    Picture* picture = f.createPicture();
    Slider* slider = f.createSlider();
    TextArea* area = f.createTextArea();
    ValueBox* values = f.createValueBox();
    TransFrame* trans = f.createTransFrame();
    std::vector<GUIComponent*> made{button, label, clock, frame, keyBind, picture, slider, area, values, trans};
    for (GUIComponent* w : made)
        ASSERT_NE(nullptr, w);

    EXPECT_EQ("data/sounds/gui/FluxWideDown.wav", button->clickSound);
    EXPECT_EQ(12, label->fontSize);
    EXPECT_FLOAT_EQ(100, clock->w);
    EXPECT_EQ("Test Frame", frame->title);
    EXPECT_EQ(frame, frame->closeButton->getParent());
    EXPECT_FALSE(keyBind->capturing);
    EXPECT_FLOAT_EQ(32, keyBind->h);
    EXPECT_FLOAT_EQ(32, picture->w);
    EXPECT_FLOAT_EQ(20, slider->max);
    EXPECT_FLOAT_EQ(160, slider->w);
    EXPECT_EQ(13u, area->lines.size());
    EXPECT_EQ(-1, values->current);
    EXPECT_FLOAT_EQ(364, trans->y);

    // Two frames must not share a close button, though both buttons start at the same x.
    Frame* second = f.createFrame();
    EXPECT_NE(frame, second);
    EXPECT_NE(frame->closeButton, second->closeButton);
    EXPECT_FLOAT_EQ(frame->closeButton->x, second->closeButton->x);
    // None of these widgets was given to a parent, so the test owns them. The second frame joins
    // the list to be deleted with the rest.
    made.push_back(second);
    for (GUIComponent* w : made)
        delete w;
}
