/*
 * Checks the GUI component tree: where children are placed, who owns them, which one is drawn or
 * hit first, and how clicks, keys, actions and size changes travel. In these coordinates y grows
 * upwards and a component's x and y name its top left corner, so its bottom edge is y - h. The
 * helper components and listeners write to a log owned by the test, which makes the order of calls
 * comparable as a list of strings. Roots mostly live on the stack while their children come from
 * new, because a parent deletes its children in its destructor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input/InputManager.h"
#include "frontend/gui/ActionListener.h"
#include "frontend/gui/GUIComponent.h"
#include "frontend/gui/GUIEnvironment.h"

namespace {

// Writes what happens to it into a shared log.
class LoggingComponent : public GUIComponent {
public:
    // Both pointers are borrowed and must outlive the component. destroyed may be null when a test
    // does not care about the end of the component.
    LoggingComponent(const std::string& tag, std::vector<std::string>* log, bool* destroyed = nullptr)
        : tag(tag), log(log), destroyed(destroyed)
    {
    }
    // The flag lies outside the object, so a test can ask about the deletion without touching
    // freed memory.
    ~LoggingComponent() override
    {
        if (destroyed)
            *destroyed = true;
    }
    // Logs before calling the base, which draws the children, so a parent appears ahead of its
    // subtree. The visibility check has to be repeated here, or a hidden component would still
    // leave an entry.
    void draw(IRenderer* r) override
    {
        if (!visible)
            return;
        log->push_back("draw " + tag);
        GUIComponent::draw(r);
    }
    // Also logs first and then lets the base pass the size on to the children.
    void onScreenResize(float sw, float sh) override
    {
        log->push_back("resize " + tag);
        GUIComponent::onScreenResize(sw, sh);
    }
    // Records the button given with the click, which lets a test tell the button of the press from
    // that of the release.
    void onClick(float cx, float cy, int button) override
    {
        log->push_back("click " + tag + " " + std::to_string(button));
    }
    void onMouseOver() override { log->push_back("over " + tag); }
    void onMouseOut() override { log->push_back("out " + tag); }

    std::string tag;
    std::vector<std::string>* log;
    bool* destroyed;
};

// Stops every key, as a window does.
class KeyStop : public GUIComponent {
public:
    // Does not call the base version, and that is what ends the key's way up the tree.
    void keyDown(int sdlKey, int unicode, const std::string& keyName) override { keys.push_back(keyName); }
    void keyUp(int, int, const std::string& keyName) override { releases.push_back(keyName); }
    std::vector<std::string> keys;
    std::vector<std::string> releases;
};

class CountingListener : public ActionListener {
public:
    explicit CountingListener(std::vector<std::string>* log, bool* destroyed = nullptr) : log(log), destroyed(destroyed)
    {
    }
    ~CountingListener() override
    {
        if (destroyed)
            *destroyed = true;
    }
    void actionPerformed(const std::string& command, GUIComponent* source) override
    {
        // The source may be null. The entry then holds the bare command, without a name.
        log->push_back(command + (source ? " from " + source->getName() : ""));
    }
    std::vector<std::string>* log;
    bool* destroyed;
};

// The result comes from new and belongs to the caller until a parent takes it. Its position is
// absolute until then.
GUIComponent* box(float x, float y, float w, float h)
{
    GUIComponent* c = new GUIComponent();
    c->setBounds(x, y, w, h);
    return c;
}

} // namespace

TEST(GuiComponent, DefaultsMatchTheFieldTable)
{
    GUIComponent c;
    EXPECT_EQ(nullptr, c.getParent());
    // With y growing upwards, the default rectangle runs from x = -64 to 936 and from y = 500 down
    // to -500.
    EXPECT_FLOAT_EQ(-64, c.x);
    EXPECT_FLOAT_EQ(500, c.y);
    EXPECT_FLOAT_EQ(1000, c.w);
    EXPECT_FLOAT_EQ(1000, c.h);
    EXPECT_TRUE(c.raiseOnFocus);
    EXPECT_TRUE(c.visible);
    EXPECT_FALSE(c.focused || c.hover || c.pressed);
    EXPECT_EQ("", c.getName());
}

TEST(GuiComponent, AddChildReadsThePositionAsAnOffsetFromTheTopLeftAndMovesTheSubtree)
{
    GUIComponent parent;
    parent.setBounds(100, 500, 300, 300);
    GUIComponent* child = box(10, 20, 50, 50);
    GUIComponent* grandchild = box(15, 25, 5, 5); // absolute until its parent is placed
    child->addChild(grandchild);                   // offset from (10, 20): ends at (25, -5)
    EXPECT_FLOAT_EQ(25, grandchild->x);
    EXPECT_FLOAT_EQ(-5, grandchild->y);

    // The child's offset (10, 20) from (100, 500) gives (110, 480): x is added, y subtracted. That
    // moves the child by (+100, +460), and the grandchild moves by the same amount, from (25, -5)
    // to (125, 455).
    parent.addChild(child);
    EXPECT_EQ(&parent, child->getParent());
    EXPECT_FLOAT_EQ(110, child->x);
    EXPECT_FLOAT_EQ(480, child->y);
    // The subtree built bottom-up keeps its shape.
    EXPECT_FLOAT_EQ(125, grandchild->x);
    EXPECT_FLOAT_EQ(455, grandchild->y);

    // Afterwards bounds are absolute.
    child->setBounds(0, 0, 10, 10);
    EXPECT_FLOAT_EQ(0, child->x);
    // The child went from (110, 480) to (0, 0), so the grandchild shifts by (-110, -480) to (15,
    // -25).
    EXPECT_FLOAT_EQ(15, grandchild->x);
    EXPECT_FLOAT_EQ(-25, grandchild->y);

    GUIComponent* kept = box(7, 9, 1, 1);
    // Here the coordinates are taken as they are, not as an offset. (7, 9) lies outside the
    // parent's rectangle and is kept all the same.
    parent.addChildAtPosition(kept);
    EXPECT_FLOAT_EQ(7, kept->x);
    EXPECT_FLOAT_EQ(9, kept->y);
    EXPECT_EQ(&parent, kept->getParent());
}

TEST(GuiComponent, ContainsIsStrictAndIntersectsIsClosed)
{
    GUIComponent c;
    // Covers x from 0 to 50 and y from 100 down to 50. The cases below try each edge, which counts
    // as outside, and then a point just 0.01 within the top left corner.
    c.setBounds(0, 100, 50, 50);
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {
        {25, 75, true}, {0, 75, false}, {50, 75, false}, {25, 100, false}, {25, 50, false},
        {0.01f, 99.99f, true}, {-1, 75, false}, {25, 101, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.inside, c.contains(k.x, k.y)) << k.x << ", " << k.y;

    EXPECT_TRUE(c.intersects(50, 100, 10, 10));   // touching the right edge
    // This rectangle ends at x = 0 and starts at y = 50, so the two share the single point (0,
    // 50), and that is enough.
    EXPECT_TRUE(c.intersects(-10, 50, 10, 10));   // touching the bottom-left corner
    EXPECT_TRUE(c.intersects(10, 90, 5, 5));      // inside
    EXPECT_FALSE(c.intersects(50.5f, 100, 10, 10));
    // Its bottom edge is at 120 - 10 = 110, above the top edge at 100.
    EXPECT_FALSE(c.intersects(0, 120, 10, 10));   // wholly above
}

TEST(GuiComponent, FirstChildIsDrawnLastAndHitFirst)
{
    std::vector<std::string> log;
    LoggingComponent root("root", &log);
    root.setBounds(0, 100, 100, 100);
    auto* a = new LoggingComponent("a", &log);
    auto* b = new LoggingComponent("b", &log);
    auto* c = new LoggingComponent("c", &log);
    // The order of adding is the order in children, so a gets index 0. Each one ends up at (10,
    // 90) and reaches to (60, 40).
    for (LoggingComponent* k : {a, b, c}) {
        k->setBounds(10, 10, 50, 50); // all at the same place
        root.addChild(k);
    }
    auto* inner = new LoggingComponent("b.inner", &log);
    // Placed 5 further in from b's corner, it covers x from 15 to 25 and y from 85 down to 75.
    // That holds (20, 80) but not (12, 88).
    inner->setBounds(5, 5, 10, 10);
    b->addChild(inner);

    // Children are drawn from the last to the first, each with its subtree, so a ends up on top.
    // Hit-testing goes the other way, and a click therefore reaches what the user sees.
    root.draw(nullptr);
    EXPECT_EQ((std::vector<std::string>{"draw root", "draw c", "draw b", "draw b.inner", "draw a"}), log);

    // (12, 88) lies in a, b and c; index 0 answers.
    EXPECT_EQ(a, root.componentAt(12, 88));
    // A hidden component lets the point through to the next one. b answers and not its inner
    // child, which starts at x = 15.
    a->visible = false;
    EXPECT_EQ(b, root.componentAt(12, 88));
    // The deepest one wins inside b.
    EXPECT_EQ(inner, root.componentAt(20, 80));
    // Inside the root only.
    EXPECT_EQ(&root, root.componentAt(90, 10));
    EXPECT_EQ(nullptr, root.componentAt(150, 10));

    // A hidden parent hides its visible children from drawing and hit-testing.
    b->visible = false;
    EXPECT_EQ(c, root.componentAt(20, 80));
    log.clear();
    root.draw(nullptr);
    EXPECT_EQ((std::vector<std::string>{"draw root", "draw c"}), log);
    root.visible = false;
    EXPECT_EQ(nullptr, root.componentAt(20, 80));
}

TEST(GuiComponent, BringToFrontRaisesTheChildAndEveryAncestor)
{
    GUIComponent root;
    GUIComponent* p1 = box(0, 0, 10, 10);
    GUIComponent* p2 = box(0, 0, 10, 10);
    root.addChild(p1);
    root.addChild(p2);
    GUIComponent* g1 = box(0, 0, 1, 1);
    GUIComponent* g2 = box(0, 0, 1, 1);
    GUIComponent* g3 = box(0, 0, 1, 1);
    p2->addChild(g1);
    p2->addChild(g2);
    p2->addChild(g3);

    // g3 moves to the front while g1 and g2 keep their order. The raise then continues upwards, so
    // p2 passes p1 in the root although the call was made on p2.
    p2->bringToFront(g3);
    EXPECT_EQ((std::vector<GUIComponent*>{g3, g1, g2}), p2->children);
    EXPECT_EQ((std::vector<GUIComponent*>{p2, p1}), root.children);

    // A component that is not a child changes nothing: it would otherwise be owned twice.
    GUIComponent stranger;
    p1->bringToFront(&stranger);
    EXPECT_TRUE(p1->children.empty());
    // p1 was not raised either, so a call with a stranger stops before it reaches the ancestors.
    EXPECT_EQ((std::vector<GUIComponent*>{p2, p1}), root.children);
}

TEST(GuiComponent, RemoveChildDestroysOnlyWhenAsked)
{
    std::vector<std::string> log;
    bool keptGone = false, destroyedGone = false;
    GUIComponent root;
    auto* kept = new LoggingComponent("kept", &log, &keptGone);
    auto* destroyed = new LoggingComponent("destroyed", &log, &destroyedGone);
    root.addChild(kept);
    root.addChild(destroyed);

    root.removeChild(nullptr, true);
    GUIComponent stranger;
    // Destruction is asked for on purpose: the stranger lives on the stack, and deleting it would
    // be undefined behaviour. Something that is not a child has to be ignored.
    root.removeChild(&stranger, true);
    EXPECT_EQ(2u, root.children.size());

    // Without destruction the component goes back to the caller, although its parent pointer still
    // names the old parent.
    root.removeChild(kept, false);
    EXPECT_FALSE(keptGone);
    EXPECT_EQ(&root, kept->getParent()); // left as it was
    root.removeChild(destroyed, true);
    EXPECT_TRUE(destroyedGone);
    EXPECT_TRUE(root.children.empty());
    // The root's destructor no longer reaches this component, so the test has to delete it.
    delete kept;
    EXPECT_TRUE(keptGone);
}

TEST(GuiComponent, DestructorDeletesChildrenButNotListeners)
{
    std::vector<std::string> log;
    bool childGone = false, listenerGone = false;
    // Lives on the stack outside the inner block, so it must outlast the parent. A parent that
    // deleted its listeners would free memory that did not come from new.
    CountingListener listener(&log, &listenerGone);
    {
        GUIComponent parent;
        parent.addChild(new LoggingComponent("child", &log, &childGone));
        parent.addActionListener(&listener);
    }
    EXPECT_TRUE(childGone);
    EXPECT_FALSE(listenerGone);
}

TEST(GuiComponent, ListenersHearCommandsInOrderAndRemovalDeletesThem)
{
    std::vector<std::string> log;
    bool firstGone = false;
    GUIComponent source;
    source.setName("src");
    // Comes from new because removeActionListener deletes what it removes. The second listener is
    // on the stack and is therefore not taken out that way.
    auto* first = new CountingListener(&log, &firstGone);
    CountingListener second(&log);
    source.addActionListener(first);
    source.addActionListener(&second);
    source.fireAction("go", &source);
    EXPECT_EQ((std::vector<std::string>{"go from src", "go from src"}), log);

    source.removeActionListener(nullptr);
    source.removeActionListener(first);
    EXPECT_TRUE(firstGone);
    log.clear();
    source.fireAction("again", nullptr);
    EXPECT_EQ((std::vector<std::string>{"again"}), log);
    // Locals are destroyed in reverse order, so the second listener goes before the source.
    // Clearing the list leaves the source without a pointer to a dead object.
    source.listeners.clear();
}

TEST(GuiComponent, ClampInsidePushesTheRectangleBackInside)
{
    GUIComponent area;
    // The area spans x from 0 to 100 and y from 100 down to 0. Off the right edge, 90 + 20 = 110
    // is 10 too far, so x becomes 80. Below the bottom, 10 - 20 = -10 lifts y to 20.
    area.setBounds(0, 100, 100, 100);
    struct Case {
        float x, y, w, h;
        float ex, ey;
        bool moved;
    } cases[] = {
        {10, 90, 20, 20, 10, 90, false},  // already inside
        {-5, 90, 20, 20, 0, 90, true},    // off the left edge
        {90, 90, 20, 20, 80, 90, true},   // off the right edge
        {10, 120, 20, 20, 10, 100, true}, // above the top
        {10, 10, 20, 20, 10, 20, true},   // below the bottom
        {-50, 150, 200, 200, -100, 200, true}, // too large: right and bottom edges win
    };
    for (const Case& k : cases) {
        GUIComponent other;
        other.setBounds(k.x, k.y, k.w, k.h);
        // The return value tells whether the rectangle had to be moved. For the one that is too
        // large, x = 100 - 200 = -100 and y = 0 + 200 = 200, so it sticks out at the left and the
        // top.
        EXPECT_EQ(k.moved, area.clampInside(&other)) << k.x << "," << k.y;
        EXPECT_FLOAT_EQ(k.ex, other.x) << k.x << "," << k.y;
        EXPECT_FLOAT_EQ(k.ey, other.y) << k.x << "," << k.y;
    }
}

TEST(GuiComponent, AClickIsAPressFollowedByAReleaseWhileHovered)
{
    std::vector<std::string> log;
    LoggingComponent c("c", &log);

    // Press, leave, release elsewhere: no click, and the press is over.
    c.mouseEnter();
    c.mouseDown(1, 2, 1);
    c.mouseLeave();
    // The release still reaches the component after the pointer has left. It has to, or pressed
    // would stay set and a later release could count as a click.
    c.mouseUp(1, 2, 1);
    EXPECT_FALSE(c.pressed);
    EXPECT_EQ((std::vector<std::string>{"over c", "out c"}), log);

    // Leaving and coming back before the release still clicks; the button is passed through.
    log.clear();
    c.mouseEnter();
    c.mouseDown(1, 2, 3);
    c.mouseLeave();
    c.mouseEnter();
    c.mouseEnter(); // already hovered: nothing
    // Released with 5 after a press with 3: the click carries the button of the release, and the
    // two need not match.
    c.mouseUp(1, 2, 5);
    EXPECT_EQ((std::vector<std::string>{"over c", "out c", "over c", "click c 5"}), log);

    // A release without a press does nothing.
    log.clear();
    c.mouseUp(1, 2, 1);
    EXPECT_TRUE(log.empty());

    // A hidden component does not click.
    c.mouseDown(1, 2, 1);
    // The component is still hovered from the earlier part and has just been pressed, so its
    // visibility alone decides against the click here.
    c.visible = false;
    c.mouseUp(1, 2, 1);
    EXPECT_TRUE(log.empty());
}

TEST(GuiComponent, KeysTravelUpToTheFirstComponentThatStopsThem)
{
    GUIComponent root;
    auto* frame = new KeyStop();
    root.addChild(frame);
    GUIComponent* panel = box(0, 0, 10, 10);
    frame->addChild(panel);
    GUIComponent* widget = box(0, 0, 1, 1);
    panel->addChild(widget);

    // The key passes from the widget through the panel, two plain components that hand it on, to
    // the frame, which keeps it. Press and release take the same way.
    widget->keyDown(97, 97, "A");
    widget->keyUp(97, 0, "A");
    EXPECT_EQ((std::vector<std::string>{"A"}), frame->keys);
    EXPECT_EQ((std::vector<std::string>{"A"}), frame->releases);
}

TEST(GuiComponent, EscapeAtTheRootHidesTheGUIOnlyWhileALevelIsLoaded)
{
    InputManager input;
    bool shown = true, active = false, loaded = false;
    // The manager works on the test's own variables through these pointers, so its changes can be
    // read straight from shown and active.
    input.setGUIShownFlag(&shown);
    input.setLevelFlags(&active, &loaded);
    input.setCurrentTarget("gui");
    // The components reach the manager through this shared setting and not through a member of
    // their own.
    setGUIInputManager(&input);

    GUIComponent root;
    GUIComponent* child = box(0, 0, 1, 1);
    root.addChild(child);

    // No level is loaded yet, so there is no game to return to: the GUI stays up and keeps the
    // input.
    child->keyDown(27, 27, "ESCAPE");
    EXPECT_TRUE(shown);
    EXPECT_EQ("gui", input.currentTarget);

    loaded = true;
    child->keyDown(97, 97, "A"); // other keys are dropped
    EXPECT_TRUE(shown);
    child->keyDown(27, 27, "escape"); // names are compared exactly
    EXPECT_TRUE(shown);
    // Three things change together: the GUI is hidden, the level becomes active, and input goes to
    // the game.
    child->keyDown(27, 27, "ESCAPE");
    EXPECT_FALSE(shown);
    EXPECT_TRUE(active);
    EXPECT_EQ("game", input.currentTarget);

    // The manager is a local of this test, and a setting left behind would point to a dead object
    // in later tests.
    setGUIInputManager(nullptr);
}

TEST(GuiComponent, FindByNameSearchesDepthFirstWithCaseIncludingHiddenOnes)
{
    GUIComponent root;
    GUIComponent* first = box(0, 0, 1, 1);
    GUIComponent* second = box(0, 0, 1, 1);
    root.addChild(first);
    root.addChild(second);
    GUIComponent* deep = box(0, 0, 1, 1);
    deep->setName("maininterface");
    // The name exists twice. The first child's subtree is searched to its end before the second
    // child, so deep is found ahead of later.
    first->addChild(deep);
    // Hiding the parent keeps a component from being drawn or hit, but not from being found by
    // name.
    first->visible = false;
    GUIComponent* later = box(0, 0, 1, 1);
    later->setName("maininterface");
    second->addChild(later);

    EXPECT_EQ(deep, root.findByName("maininterface"));
    EXPECT_EQ(nullptr, root.findByName("MainInterface"));
    EXPECT_EQ(nullptr, root.findByName("nothing"));
    EXPECT_EQ(&root, root.findByName(""));
}

TEST(GuiComponent, ScreenSizeReachesEveryComponentFromTheLastChildToTheFirst)
{
    std::vector<std::string> log;
    LoggingComponent root("root", &log);
    auto* a = new LoggingComponent("a", &log);
    auto* b = new LoggingComponent("b", &log);
    root.addChild(a);
    root.addChild(b);
    a->addChild(new LoggingComponent("a.1", &log));
    // Each component is told before its own children, and siblings go from last to first, the same
    // order as in drawing.
    root.onScreenResize(640, 480);
    EXPECT_EQ((std::vector<std::string>{"resize root", "resize b", "resize a", "resize a.1"}), log);
}

TEST(GuiComponent, MoveByAndTranslateShiftTheWholeSubtree)
{
    GUIComponent root;
    root.setBounds(0, 100, 100, 100);
    GUIComponent* child = box(10, 10, 10, 10);
    root.addChild(child);
    // The child starts at (10, 90), its offset taken from the root's corner (0, 100), and moves
    // along to (15, 87).
    root.moveBy(5, -3);
    EXPECT_FLOAT_EQ(5, root.x);
    EXPECT_FLOAT_EQ(15, child->x);
    EXPECT_FLOAT_EQ(87, child->y);
    // An absolute position moves the subtree as well: the root goes from (5, 97) to (0, 0), so the
    // child shifts by (-5, -97) to (10, -10).
    root.setPosition(0, 0);
    EXPECT_FLOAT_EQ(10, child->x);
    EXPECT_FLOAT_EQ(-10, child->y);
    root.setSize(3, 4);
    EXPECT_FLOAT_EQ(10, child->w); // children are not resized
}
