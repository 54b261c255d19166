#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input/InputManager.h"
#include "frontend/gui/DefaultGUIFactory.h"
#include "frontend/gui/GUIEnvironment.h"
#include "frontend/gui/GUIManager.h"
#include "unit/InputRecordingRenderer.h"

namespace {

class LoggingComponent : public GUIComponent {
public:
    LoggingComponent(const std::string& tag, std::vector<std::string>* log) : tag(tag), log(log) {}
    void draw(IRenderer* r) override
    {
        if (!visible)
            return;
        log->push_back("draw " + tag);
        GUIComponent::draw(r);
    }
    void onScreenResize(float sw, float sh) override
    {
        log->push_back("resize " + tag + " " + std::to_string(int(sw)) + "x" + std::to_string(int(sh)));
        GUIComponent::onScreenResize(sw, sh);
    }
    void mouseMoved(float dx, float dy) override
    {
        log->push_back("moved " + tag + " " + std::to_string(int(dx)) + "," + std::to_string(int(dy)));
    }
    void mouseDown(float mx, float my, int button) override
    {
        log->push_back("down " + tag + " " + std::to_string(int(mx)) + "," + std::to_string(int(my)));
        GUIComponent::mouseDown(mx, my, button);
    }
    void mouseUp(float mx, float my, int button) override
    {
        log->push_back("up " + tag);
        GUIComponent::mouseUp(mx, my, button);
    }
    void onClick(float, float, int) override { log->push_back("click " + tag); }
    void onMouseOver() override { log->push_back("over " + tag); }
    void onMouseOut() override { log->push_back("out " + tag); }
    void keyDown(int sdlKey, int unicode, const std::string& keyName) override
    {
        log->push_back("key " + tag + " " + keyName);
        GUIComponent::keyDown(sdlKey, unicode, keyName);
    }
    void reset() override { log->push_back("reset " + tag); }

    std::string tag;
    std::vector<std::string>* log;
};

// Also writes the images it is asked to draw.
class DrawLogRenderer : public InputRecordingRenderer {
public:
    explicit DrawLogRenderer(std::vector<std::string>* log) : InputRecordingRenderer(log) {}
    void drawImageSimple(float x, float y, float z, float w, float h, const std::string& path) override
    {
        log->push_back("image " + path + " at " + formatForLog(x) + "," + formatForLog(y) + " " + formatForLog(w) +
                       "x" + formatForLog(h));
    }
};

class CountingFactory : public DefaultGUIFactory {
public:
    explicit CountingFactory(int* deleted) : deleted(deleted) {}
    ~CountingFactory() override { ++*deleted; }
    int* deleted;
};

// A 640 x 480 window: the GUI point of window point (x, y) is (x, 480 - y).
class GuiManagerTest : public ::testing::Test {
protected:
    GuiManagerTest() : renderer(&log) {}

    void SetUp() override
    {
        setGUIRenderer(&renderer);
        setGUIInputManager(&input);
        gm.setScreenSize(640, 480);
    }
    void TearDown() override
    {
        setGUIRenderer(nullptr);
        setGUIInputManager(nullptr);
    }

    // As the input manager does it: the GUI position is updated before the target hears.
    void move(float wx, float wy, float dx = 1, float dy = 1)
    {
        input.mouseGUIPos.setXY(wx, 480 - wy);
        gm.mouseMoved(wx, wy, dx, dy);
    }

    // A component whose top-left corner is at GUI (x, y), added to the root.
    LoggingComponent* add(const std::string& tag, float x, float y, float w, float h)
    {
        auto* c = new LoggingComponent(tag, &log);
        c->setBounds(x, y, w, h);
        gm.root.addChildAtPosition(c);
        return c;
    }

    std::vector<std::string> without(const std::string& prefix)
    {
        std::vector<std::string> kept;
        for (const std::string& line : log)
            if (line.compare(0, prefix.size(), prefix) != 0)
                kept.push_back(line);
        return kept;
    }

    std::vector<std::string> log;
    DrawLogRenderer renderer;
    InputManager input;
    GUIManager gm;
};

} // namespace

TEST(GuiManagerConstruction, StartsHiddenFocusedOnTheRootAndAsksForTheGUIProjection)
{
    GUIManager gm;
    EXPECT_FLOAT_EQ(64, gm.root.x);
    EXPECT_FLOAT_EQ(500, gm.root.y);
    EXPECT_FLOAT_EQ(1000, gm.root.w);
    EXPECT_FLOAT_EQ(1000, gm.root.h);
    EXPECT_EQ(&gm.root, gm.focused);
    EXPECT_EQ(nullptr, gm.hovered);
    EXPECT_FALSE(gm.shown);
    EXPECT_FALSE(gm.buttonHeld);
    EXPECT_EQ(nullptr, gm.getFactory());
    EXPECT_TRUE(gm.usesGUIProjection());
}

TEST(GuiManagerConstruction, OwnsItsFactory)
{
    int deleted = 0;
    auto* first = new CountingFactory(&deleted);
    {
        GUIManager gm;
        gm.setFactory(first);
        EXPECT_EQ(first, gm.getFactory());
        gm.setFactory(new CountingFactory(&deleted)); // the earlier one is not deleted
        EXPECT_EQ(0, deleted);
    }
    EXPECT_EQ(1, deleted);
    delete first;
}

TEST_F(GuiManagerTest, ScreenSizeGivesTheRootTheWindowAndReachesEveryComponent)
{
    LoggingComponent* panel = add("panel", 0, 0, 10, 10);
    panel->addChild(new LoggingComponent("inner", &log));
    log.clear();
    gm.setScreenSize(800, 600);
    EXPECT_FLOAT_EQ(0, gm.root.x);
    EXPECT_FLOAT_EQ(600, gm.root.y);
    EXPECT_FLOAT_EQ(800, gm.root.w);
    EXPECT_FLOAT_EQ(600, gm.root.h);
    EXPECT_EQ((std::vector<std::string>{"resize panel 800x600", "resize inner 800x600"}), log);
}

TEST_F(GuiManagerTest, APressIsHitTestedAtTheGUIPointOfTheWindowPoint)
{
    // Along the top edge of the window.
    LoggingComponent* top = add("top", 0, 480, 100, 50);
    LoggingComponent* bottom = add("bottom", 0, 50, 100, 50);
    gm.mouseDown(10, 10, 1); // window y 10 from the top is GUI y 470
    EXPECT_EQ(top, gm.focused);
    EXPECT_TRUE(top->pressed);
    EXPECT_FALSE(bottom->pressed);
    // The component hears the window coordinates.
    // The press enters what it lands on first.
    EXPECT_EQ((std::vector<std::string>{"unprojectMid 10 10", "over top", "down top 10,10"}), log);
    EXPECT_TRUE(gm.buttonHeld);
    gm.mouseUp(10, 10, 1);
    EXPECT_FALSE(gm.buttonHeld);

    log.clear();
    gm.mouseDown(20, 460, 1); // GUI (20, 20)
    EXPECT_EQ(bottom, gm.focused);
    EXPECT_EQ((std::vector<std::string>{"unprojectMid 20 460", "out top", "over bottom", "down bottom 20,460"}), log);

    // Outside the root (on its edge, even): nothing is hit, but the button counts as held. The
    // release reaches only the focused component, to end the press it still holds, unclicked.
    log.clear();
    gm.mouseDown(0, 0, 1);
    EXPECT_TRUE(gm.buttonHeld);
    gm.mouseUp(0, 0, 1);
    EXPECT_EQ((std::vector<std::string>{"unprojectMid 0 0", "unprojectMid 0 0", "out bottom", "up bottom"}), log);
    EXPECT_EQ(bottom, gm.focused);
    EXPECT_FALSE(bottom->pressed);
}

TEST_F(GuiManagerTest, HoverFollowsTheCursorOfThePreviousMotion)
{
    LoggingComponent* button = add("button", 100, 300, 100, 100); // GUI x 100..200, y 200..300
    move(150, 230); // the cursor was still at (0, 0): nothing under it
    EXPECT_EQ(nullptr, gm.hovered);
    EXPECT_TRUE(log.empty());
    move(151, 231, 2, 3); // now tested at (150, 250): entered, no motion yet
    EXPECT_EQ(button, gm.hovered);
    EXPECT_TRUE(button->hover);
    EXPECT_EQ((std::vector<std::string>{"over button"}), log);
    move(152, 232, 4, 5); // from the second event over it on, the motion arrives
    EXPECT_EQ("moved button 4,5", log.back());

    log.clear();
    move(400, 50, 7, 7); // tested at the old point, still over the button
    EXPECT_EQ((std::vector<std::string>{"moved button 7,7"}), log);
    move(401, 51);
    EXPECT_EQ((std::vector<std::string>{"moved button 7,7", "out button"}), log);
    EXPECT_FALSE(button->hover);
    EXPECT_EQ(&gm.root, gm.hovered);
    EXPECT_TRUE(gm.root.hover);
    EXPECT_FLOAT_EQ(401, gm.cursor.x);
    EXPECT_FLOAT_EQ(429, gm.cursor.y);
}

// One motion event carries the pointer from far away onto a button and it stops there: the motion
// was hit-tested where the pointer came from, yet the click lands on the button.
TEST_F(GuiManagerTest, APointerThatJumpedOntoAComponentClicksIt)
{
    LoggingComponent* button = add("button", 100, 300, 100, 100); // GUI x 100..200, y 200..300
    LoggingComponent* other = add("other", 300, 300, 100, 100);
    move(50, 400);
    move(50, 400);
    move(150, 230, 100, -170);
    ASSERT_FALSE(button->hover);
    log.clear();
    gm.mouseDown(150, 230, 1);
    gm.mouseUp(150, 230, 1);
    EXPECT_EQ((std::vector<std::string>{"over button", "down button 150,230", "up button", "click button"}),
              without("unproject"));
    EXPECT_EQ(button, gm.hovered);

    // A press there, one jump onto the other and a release: the release lands on the other, the
    // pressed button ends its press unclicked.
    log.clear();
    gm.mouseDown(150, 230, 1);
    move(350, 230, 200, 0);
    gm.mouseUp(350, 230, 1);
    EXPECT_EQ((std::vector<std::string>{"down button 150,230", "moved button 200,0", "out button", "over other",
                                        "up other", "up button"}),
              without("unproject"));
    EXPECT_FALSE(button->pressed);
    EXPECT_FALSE(other->pressed);
}

// A press whose release never reaches the GUI, or reaches it after the focus moved on, must not
// leave a frame or slider dragging with no button held.
TEST_F(GuiManagerTest, APressEndsWhenItsReleaseGoesElsewhereOrItsComponentLostTheFocus)
{
    LoggingComponent* frame = add("frame", 100, 300, 100, 100); // GUI x 100..200, y 200..300
    LoggingComponent* other = add("other", 300, 300, 100, 100);
    const struct {
        const char* name;
        bool consoleInBetween; // else the focus moves on (ESCAPE closing the panel) before the release
    } cases[] = {{"the input went to the console and came back", true},
                 {"the focus moved on before the release", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        move(150, 230);
        move(150, 230);
        gm.mouseDown(150, 230, 1);
        ASSERT_TRUE(frame->pressed);
        if (c.consoleInBetween) {
            gm.onDeactivate(); // the release goes to the console
            gm.onActivate();
        } else {
            gm.setFocus(other);
            gm.mouseUp(350, 230, 1);
        }
        EXPECT_FALSE(gm.buttonHeld);
        EXPECT_FALSE(frame->pressed);
        EXPECT_EQ(nullptr, gm.pressedComponent);
        // Motion over the frame with no button held is hover motion, not a drag of the focused one.
        gm.setFocus(other);
        log.clear();
        move(150, 230, 3, 0);
        move(151, 230, 4, 0);
        EXPECT_FALSE(frame->pressed);
        for (const std::string& line : without("unproject"))
            EXPECT_NE("moved other 4,0", line);
        gm.setFocus(frame);
    }
}

TEST_F(GuiManagerTest, WithAButtonHeldTheFocusedComponentTakesEveryMotion)
{
    LoggingComponent* frame = add("frame", 100, 300, 100, 100);
    move(150, 230);
    move(150, 230);
    gm.mouseDown(150, 230, 1);
    log.clear();

    move(150, 230, 1, 0); // over it: only the focused path, not the hover path as well
    move(600, 470, 2, 0);  // still tested over the frame
    move(601, 471, 3, 0);  // far off: leaves, yet keeps the motion
    move(602, 472, 4, 0);
    EXPECT_EQ((std::vector<std::string>{"moved frame 1,0", "moved frame 2,0", "out frame", "moved frame 3,0",
                                        "moved frame 4,0"}),
              without("unproject"));

    // Released elsewhere: the frame hears the release too and its press ends without a click.
    log.clear();
    gm.mouseUp(602, 472, 1);
    EXPECT_FALSE(frame->pressed);
    EXPECT_EQ((std::vector<std::string>{"up frame"}), without("unproject"));
    // Nothing held any more: the motion goes to the hovered root, not to the frame.
    move(603, 473, 5, 0);
    EXPECT_EQ("up frame", log.back());
}

TEST_F(GuiManagerTest, ReleaseOverAnotherComponentGoesToBothAndClicksNeither)
{
    LoggingComponent* ok = add("ok", 100, 300, 100, 100);
    LoggingComponent* other = add("other", 300, 300, 100, 100);
    move(150, 230);
    move(150, 230);
    gm.mouseDown(150, 230, 1);
    move(350, 230);
    move(350, 230);
    log.clear();
    gm.mouseUp(350, 230, 1);
    EXPECT_EQ((std::vector<std::string>{"up other", "up ok"}), without("unproject"));
    EXPECT_FALSE(ok->pressed);
    EXPECT_FALSE(other->pressed);

    // Press and release over the same component: one click.
    log.clear();
    gm.mouseDown(350, 230, 1);
    gm.mouseUp(350, 230, 1);
    EXPECT_EQ((std::vector<std::string>{"down other 350,230", "up other", "click other"}), without("unproject"));
}

TEST_F(GuiManagerTest, FocusRaisesAndMarksOnlyComponentsThatAskForIt)
{
    LoggingComponent* a = add("a", 0, 480, 100, 100);
    LoggingComponent* b = add("b", 0, 480, 100, 100);
    LoggingComponent* logo = add("logo", 0, 480, 100, 100);
    logo->raiseOnFocus = false;

    gm.setFocus(b);
    EXPECT_EQ(b, gm.focused);
    EXPECT_TRUE(b->isFocused());
    EXPECT_EQ(b, gm.root.children.front());

    gm.setFocus(logo);
    EXPECT_EQ(logo, gm.focused);
    EXPECT_FALSE(b->isFocused());
    EXPECT_FALSE(logo->isFocused());
    EXPECT_EQ((std::vector<GUIComponent*>{b, a, logo}), gm.root.children);
    gm.keyDown(97, 97, "A");
    EXPECT_EQ("key logo A", log.back());

    // Null, the root and the focused component itself change nothing.
    gm.setFocus(nullptr);
    gm.setFocus(&gm.root);
    gm.setFocus(logo);
    EXPECT_EQ(logo, gm.focused);
    EXPECT_EQ((std::vector<GUIComponent*>{b, a, logo}), gm.root.children);
}

TEST_F(GuiManagerTest, EscapeFromAComponentThatDoesNotStopKeysReachesTheRoot)
{
    bool shown = true, active = false, loaded = true;
    input.setGUIShownFlag(&shown);
    input.setLevelFlags(&active, &loaded);
    LoggingComponent* logo = add("logo", 0, 480, 100, 100);
    logo->raiseOnFocus = false;
    gm.mouseDown(10, 10, 1);
    ASSERT_EQ(logo, gm.focused);
    gm.keyDown(27, 27, "ESCAPE");
    EXPECT_FALSE(shown);
    EXPECT_EQ("game", input.currentTarget);
}

TEST_F(GuiManagerTest, KeysWithNoFocusedComponentAreDropped)
{
    // Escape that reached the root (or any component) would hide the GUI.
    bool shown = true, active = false, loaded = true;
    input.setGUIShownFlag(&shown);
    input.setLevelFlags(&active, &loaded);
    input.setCurrentTarget("gui");
    add("logo", 0, 480, 100, 100);
    gm.focused = nullptr;
    gm.keyDown(27, 27, "ESCAPE");
    gm.keyUp(27, 0, "ESCAPE");
    gm.keyDown(97, 97, "A");
    EXPECT_TRUE(shown);
    EXPECT_EQ("gui", input.currentTarget);
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(GuiManagerTest, ActivationHooksResetTheComponentNamedMainInterface)
{
    LoggingComponent* wrongCase = add("wrongcase", 0, 0, 1, 1);
    wrongCase->setName("MainInterface");
    gm.onActivate();
    gm.onDeactivate();
    EXPECT_TRUE(log.empty());

    GUIComponent* holder = add("holder", 0, 0, 1, 1);
    auto* ui = new LoggingComponent("ui", &log);
    ui->setName("maininterface");
    holder->addChild(ui);
    EXPECT_EQ(ui, gm.findComponent("maininterface"));
    EXPECT_EQ(nullptr, gm.findComponent("nothing"));
    gm.onActivate();
    gm.onDeactivate();
    EXPECT_EQ((std::vector<std::string>{"reset ui", "reset ui"}), log);
}

TEST_F(GuiManagerTest, ADeletedComponentIsNeitherHoveredNorFocusedAfterwards)
{
    LoggingComponent* gone = add("gone", 100, 300, 100, 100);
    move(150, 230);
    move(150, 230);
    gm.mouseDown(150, 230, 1);
    ASSERT_EQ(gone, gm.hovered);
    ASSERT_EQ(gone, gm.focused);

    gm.root.removeChild(gone, true);
    EXPECT_EQ(nullptr, gm.hovered);
    EXPECT_EQ(&gm.root, gm.focused);
    // Nothing here may touch the deleted component (the sanitizer build checks).
    move(151, 231);
    gm.mouseUp(150, 230, 1);
    gm.keyDown(97, 97, "A");
}

TEST_F(GuiManagerTest, DrawsTheTreeThenTheCursorOnlyWhileShown)
{
    add("panel", 0, 480, 100, 100);
    input.mouseGUIPos.setXY(30, 40);
    gm.draw(&renderer);
    EXPECT_TRUE(log.empty());

    gm.shown = true;
    gm.draw(&renderer);
    EXPECT_EQ((std::vector<std::string>{"draw panel", "image data/gui/mouse3.png at 30,40 16x32"}), log);
    EXPECT_FLOAT_EQ(30, gm.cursor.x);
    EXPECT_FLOAT_EQ(40, gm.cursor.y);
}
