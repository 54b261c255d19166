/*
 * Checks the GUI widgets without a window or an audio device: a button's clicks, what several
 * widgets draw, and the defaults the factory gives. Two doubles stand in for the real back ends
 * and turn calls into text: the sound double is installed through the global guiSound, and the
 * draw log is handed straight to a widget's draw(). Tests set a widget's state, or send it mouse
 * events, and then compare the recorded lines, either as an exact list where order matters or by
 * searching for one line. The global sound pointer is shared with other code, so the button
 * fixture puts the old one back after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/util/RGBAColour.h"
#include "frontend/gui/ActionListener.h"
#include "frontend/gui/Button.h"
#include "frontend/gui/Clock.h"
#include "frontend/gui/DefaultGUIFactory.h"
#include "frontend/gui/GUIManager.h"
#include "frontend/gui/ImageButton.h"
#include "frontend/gui/Label.h"
#include "frontend/gui/Picture.h"
#include "frontend/gui/TransFrame.h"
#include "presentation/sound/ISound.h"
#include "support/CommandLog.h"
#include "unit/InputRecordingRenderer.h"

namespace {

// Writes every file it is asked to play.
class RecordingSound : public ISound {
public:
    // One entry per playFile() call, as "path loops volume", so a single string comparison checks
    // all three arguments.
    std::vector<std::string> played;

    int playFile(const std::string& path, int loops, int volume) override
    {
        played.push_back(path + " " + std::to_string(loops) + " " + std::to_string(volume));
        return 1;
    }
    // The remaining calls return fixed values and record nothing, so a widget that played its
    // sound through one of them would leave the list empty and fail the test.
    bool openAudio() override { return true; }
    bool init() override { return true; }
    void shutdown() override {}
    void playTestSound() override {}
    int playAt(const Vector&, int, int) override { return -1; }
    int playFileAt(const Vector&, const std::string&, int, int) override { return -1; }
    int playOnChannelAt(int, const Vector&, int, int) override { return -1; }
    int playFileOnChannelAt(int, const Vector&, const std::string&, int, int) override { return -1; }
    int play(int, int) override { return -1; }
    int playKeyAt(int, const Vector&, int) override { return -1; }
    int playKeyOnChannelAt(int, int, const Vector&, int) override { return -1; }
    int playKey(int, int) override { return -1; }
    void setVolume(int) override {}
    void applyVolume() override {}
    int volume() override { return 0; }
    bool reopen(int, int, int) override { return true; }
    bool applySettings(int, int, int, int, int) override { return true; }
    void getSettings(int&, int&, int&, int&, int&) override {}
    int findSample(const std::string&) override { return -1; }
    int loadSample(const std::string&) override { return -1; }
    bool registerKey(int, const std::string&) override { return false; }
    bool registerKeyWith(int, int, int, bool, const std::string&) override { return false; }
    void loadSoundDefs(const std::string&) override {}
    void update(const Vector&) override {}
    void stopChannel(int) override {}
};

// Writes the state changes and shapes the widgets draw with.
class DrawLog : public InputRecordingRenderer {
public:
    // The base is constructed before the lines member, so its constructor may do no more than keep
    // this pointer.
    DrawLog() : InputRecordingRenderer(&lines) {}
    std::vector<std::string> lines;

    void enableBlend(bool on) override { lines.push_back(on ? "blend on" : "blend off"); }
    void enableTexturing(bool on) override { lines.push_back(on ? "tex on" : "tex off"); }
    void bindTextureNoClamp(const std::string& path) override { lines.push_back("bind " + path); }
    void colour(const RGBAColour& c) override { lines.push_back("colour " + c.toString()); }
    void colour3ub(unsigned char r, unsigned char g, unsigned char b) override
    {
        lines.push_back("colour " + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b));
    }
    // The unnamed third coordinate is left out of the log; a line such as "quad 64,364 200x200"
    // holds the position and the size.
    void drawTexturedQuad(float x, float y, float, float w, float h) override
    {
        lines.push_back("quad " + formatForLog(x) + "," + formatForLog(y) + " " + formatForLog(w) + "x" +
                        formatForLog(h));
    }
    void drawImageSimple(float, float, float, float, float, const std::string& path) override
    {
        lines.push_back("image " + path);
    }
    // The two flags become suffixes in a fixed order, so a test sees both in the one line it
    // compares.
    void drawImage(float, float, float, float, float, const std::string& path, bool additive, bool clamp) override
    {
        lines.push_back("image " + path + (additive ? " additive" : "") + (clamp ? " clamped" : ""));
    }
    // The end points are dropped: tests can tell that and how often lines were drawn, not where.
    void drawLine2DWidth(float, float, float, float, float) override { lines.push_back("line"); }

    // Compares whole lines, so a prefix does not match, and says nothing about order or count.
    bool has(const std::string& line) const
    {
        for (const std::string& l : lines)
            if (l == line)
                return true;
        return false;
    }
};

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global is saved before it is replaced; without the restore in TearDown() it would
        // point at a destroyed fixture member.
        previous = guiSound;
        guiSound = &sound;
        button.setName("ok");
        button.command = "go";
        button.addActionListener(&listener);
    }
    void TearDown() override
    {
        guiSound = previous;
        // The button's list holds the address of a fixture member, so it is emptied before the
        // members are destroyed.
        button.listeners.clear();
    }

    // A whole click in the order the button needs: the pointer enters first, then press and
    // release at the same spot. The pointer does not leave afterwards, so repeated calls enter
    // again without a mouseLeave() between.
    void click(int mouseButton)
    {
        button.mouseEnter();
        button.mouseDown(5, 5, mouseButton);
        button.mouseUp(5, 5, mouseButton);
    }

    ISound* previous = nullptr;
    RecordingSound sound;
    CommandLog listener;
    Button button;
};

} // namespace

TEST_F(ButtonTest, AClickPlaysTheSoundOnceAndFiresTheCommandWithTheButtonAsSource)
{
    click(1);
    // The trailing numbers are zero loops and volume 100.
    EXPECT_EQ((std::vector<std::string>{"data/sounds/gui/FluxWideDown.wav 0 100"}), sound.played);
    EXPECT_EQ((std::vector<std::string>{"go"}), listener.commands);
    EXPECT_EQ(&button, listener.sources.at(0));
}

TEST_F(ButtonTest, EveryMouseButtonClicksTheWheelIncluded)
{
    for (int b : {3, 2, 4, 5})
        click(b);
    EXPECT_EQ(4u, listener.commands.size());
    EXPECT_EQ(4u, sound.played.size());
}

TEST_F(ButtonTest, ReleasedAfterMovingOffFiresNothing)
{
    button.mouseEnter();
    button.mouseDown(5, 5, 1);
    // Leaving between press and release cancels the click. The empty sound list also shows that
    // the press alone plays nothing: both sound and command wait for the release.
    button.mouseLeave();
    button.mouseUp(50, 50, 1);
    EXPECT_TRUE(listener.commands.empty());
    EXPECT_TRUE(sound.played.empty());
}

TEST_F(ButtonTest, AnEmptyCommandIsStillFiredAndWithoutASoundTheCommandStillGoes)
{
    button.command = "";
    // With the global sound null the button has to skip the sound and still reach its listener,
    // which gets the empty command as an ordinary one.
    guiSound = nullptr;
    click(1);
    EXPECT_EQ((std::vector<std::string>{""}), listener.commands);
}

TEST_F(ButtonTest, TintAndCaptionColourFollowHoverAndPress)
{
    // A press counts only together with hover: pressed without hover has the same tint and caption
    // colour as the idle button.
    struct Case {
        bool hover, pressed;
        std::string tint, caption;
    } cases[] = {
        {false, false, "colour 125,125,125", "colour 255,255,255"},
        {false, true, "colour 125,125,125", "colour 255,255,255"},
        {true, false, "colour 162,162,162", "colour 0,0,0"},
        {true, true, "colour 64,131,255", "colour 0,0,0"},
    };
    for (const Case& k : cases) {
        // A fresh log for each case, because has() would also find a line left by an earlier one.
        DrawLog r;
        button.hover = k.hover;
        button.pressed = k.pressed;
        button.draw(&r);
        // Stops the test before the fixed indexes 1 and 2 could read past the end of a short log.
        ASSERT_GE(r.lines.size(), 3u);
        EXPECT_EQ("bind data/gui/bg.png", r.lines[1]);
        EXPECT_EQ(k.tint, r.lines[2]) << k.hover << k.pressed;
        EXPECT_TRUE(r.has(k.caption)) << k.hover << k.pressed;
    }
}

TEST(GuiImageButton, ShowsThePressedImageOnlyWhileTheMouseIsOverIt)
{
    ImageButton b;
    // The hover and pressed images expected below are defaults too; the test sets no image.
    EXPECT_EQ("data/gui/test.png", b.normalImage);
    struct Case {
        bool hover, pressed;
        std::string image;
    } cases[] = {
        {false, false, "image data/gui/test.png"},
        {false, true, "image data/gui/test.png"},
        {true, false, "image data/gui/testover.png"},
        {true, true, "image data/gui/testclicked.png"},
    };
    for (const Case& k : cases) {
        DrawLog r;
        b.hover = k.hover;
        b.pressed = k.pressed;
        b.draw(&r);
        EXPECT_TRUE(r.has(k.image)) << k.hover << k.pressed;
        EXPECT_FALSE(r.has("line")) << "no bevel";
    }
}

TEST(GuiTransFrame, BlendsOnlyATranslucentFillAndDrawsNoBackgroundWhenNotFilled)
{
    TransFrame opaque;
    DrawLog r1;
    opaque.draw(&r1);
    // The exact list fixes the order as well: state first, then the fill, then two light and two
    // dark border lines, and texturing switched back on for whatever is drawn next.
    EXPECT_EQ((std::vector<std::string>{"blend off", "tex off", "colour 70,120,175,255", "quad 64,364 200x200", "tex off",
                                        "colour 192,192,192", "line", "line", "colour 0,0,0", "line", "line", "tex on"}),
              r1.lines);

    TransFrame translucent;
    // An alpha of 100 instead of the default 255 is what turns blending on.
    translucent.colour.setA(100);
    translucent.textured = true;
    translucent.image = "data/gui/bg.png";
    DrawLog r2;
    translucent.draw(&r2);
    EXPECT_TRUE(r2.has("bind data/gui/bg.png"));
    EXPECT_TRUE(r2.has("blend on"));

    TransFrame empty;
    // A texture is set here as well, so the missing quad is due to the filled flag alone; the
    // border lines remain.
    empty.filled = false;
    empty.textured = true;
    empty.image = "data/gui/bg.png";
    DrawLog r3;
    empty.draw(&r3);
    EXPECT_FALSE(r3.has("quad 64,364 200x200"));
    EXPECT_TRUE(r3.has("line"));

    empty.visible = false;
    DrawLog r4;
    empty.draw(&r4);
    EXPECT_TRUE(r4.lines.empty());
}

TEST(GuiPicture, DrawsItsImageWithItsBlendAndClampAndNoChildren)
{
    Picture p;
    EXPECT_EQ(0, p.colour.a);
    p.image = "data/gui/brontavurexlogo.png";
    p.additive = true;
    p.clampTexture = true;
    // A drawn label would add lines to the log, so the exact comparison below also proves that the
    // child is skipped.
    p.addChild(new Label());
    DrawLog r;
    p.draw(&r);
    EXPECT_EQ((std::vector<std::string>{"tex on", "colour 0,0,0,0", "image data/gui/brontavurexlogo.png additive clamped"}),
              r.lines);
}

TEST(GuiClock, ShowsABlankAndTheTimeOfDay)
{
    Clock c;
    DrawLog r;
    c.draw(&r);
    // One blank and the eight characters of hh:mm:ss make nine, which puts the colons at 3 and 6.
    // The length is asserted first because the indexes below depend on it.
    ASSERT_EQ(9u, c.text.size()) << c.text;
    EXPECT_EQ(' ', c.text[0]);
    EXPECT_EQ(':', c.text[3]);
    EXPECT_EQ(':', c.text[6]);
    EXPECT_TRUE(r.has("colour 128,128,128"));
}

TEST(GuiFactory, EveryCreateGivesANewWidgetWithTheDefaults)
{
    DefaultGUIFactory factory;
    Button* a = factory.createButton();
    Button* b = factory.createButton();
    ASSERT_NE(a, b);
    EXPECT_EQ(a->clickSound, b->clickSound);
    EXPECT_FLOAT_EQ(64, a->x);
    EXPECT_FLOAT_EQ(32, a->h);
    Picture* p = factory.createPicture();
    EXPECT_FLOAT_EQ(32, p->w);
    TransFrame* t = factory.createTransFrame();
    EXPECT_FLOAT_EQ(364, t->y);
    Label* l = factory.createLabel();
    EXPECT_EQ(12, l->fontSize);
    Clock* c = factory.createClock();
    EXPECT_FLOAT_EQ(100, c->w);
    // The factory hands out plain pointers that the caller owns, so the test deletes them through
    // their common base.
    for (GUIComponent* w : std::vector<GUIComponent*>{a, b, p, t, l, c})
        delete w;
}
