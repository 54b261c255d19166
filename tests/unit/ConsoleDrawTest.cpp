/*
 * Checks Console::draw by running it against a renderer that draws nothing and instead logs each
 * quad, line and text with the colour, blend and texturing state in force at that moment. The
 * fixture builds a 640 x 480 console on a hand-driven clock. Its tests print lines or set
 * variables, draw one frame, then compare the log in call order. Coordinates have y growing
 * upwards, so newer console lines have smaller y values than older ones. Game variables, commands
 * and the tick source are global, so the fixture resets them around each test. The last test draws
 * into a real window and reads pixels back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/util/BasicTimer.h"
#include "core/util/RGBAColour.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/ImageFontRenderer.h"
#include "presentation/render/Renderer.h"
#include "support/NullRenderer.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

namespace {

struct Colour4 {
    // Channels are ints, not bytes, so a failed comparison prints numbers such as 247 rather than
    // characters.
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Colour4& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Lets googletest print a colour in failure messages. It is found by argument-dependent lookup, so
// it must stay in the same namespace as Colour4.
std::ostream& operator<<(std::ostream& out, const Colour4& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// What the console leaves on screen, with the state in force when it was drawn.
struct Drawn {
    std::string what; // "quad", "line" or "text"
    float x = 0, y = 0, w = 0, h = 0;
    // End point and thickness, filled for lines only. Quads fill w and h instead, and text leaves
    // all of these at zero.
    float x2 = 0, y2 = 0, width = 0;
    std::string text;
    Colour4 colour;
    bool blend = false;
    bool texturing = false;
    std::string font;
};

// Records text through the renderer that owns it, so text shares one draw list with the quads.
class RecordingFonts : public FontRenderer {
public:
    // Keeps references to the renderer's members, not copies, so drawText sees whatever state the
    // latest renderer call left. The referenced objects must outlive this one.
    explicit RecordingFonts(std::vector<Drawn>& sink, const Colour4& current, const bool& blend,
                            const bool& texturing)
        : sink(sink), current(current), blend(blend), texturing(texturing)
    {
    }

    // Name and size are joined into one string, so selecting "vera" at 14 is logged as "vera 14".
    void selectFont(const std::string& name, int size) override { font = name + " " + std::to_string(size); }
    void drawText(float x, float y, const std::string& text) override
    {
        Drawn d;
        d.what = "text";
        d.x = x;
        d.y = y;
        d.text = text;
        d.colour = current;
        d.blend = blend;
        d.texturing = texturing;
        d.font = font;
        sink.push_back(d);
    }
    // Gives the same height for any text. A test changes the line step by setting the height field
    // before it draws.
    float textHeight(const std::string&) override { return height; }

    float height = 14.0f;
    std::string font = "none";

private:
    std::vector<Drawn>& sink;
    const Colour4& current;
    const bool& blend;
    const bool& texturing;
};

class RecordingRenderer : public NullRenderer {
public:
    // The four members passed here are declared before fonts, so they already exist when their
    // references are taken.
    RecordingRenderer() : fonts(new RecordingFonts(drawn, current, blend, texturing))
    {
        unprojectAnswer = Vector(0, 0, -512);
    }
    // The renderer owns fonts. The destructor body runs before the members are destroyed, so the
    // references inside fonts are still valid at the delete.
    ~RecordingRenderer() override { delete fonts; }

    std::vector<Drawn> drawn;
    Colour4 current;
    bool blend = true;
    bool texturing = true;
    RecordingFonts* fonts;
    // When false, fontRenderer() returns null, which lets a test see what the console draws
    // without fonts.
    bool handOutFonts = true;

    std::vector<Drawn> texts() const
    {
        std::vector<Drawn> out;
        for (const Drawn& d : drawn)
            if (d.what == "text")
                out.push_back(d);
        return out;
    }
    // The pointer goes into drawn, so it is valid only until the next draw or clear. Null means
    // nothing of that kind was logged.
    const Drawn* first(const std::string& what) const
    {
        for (const Drawn& d : drawn)
            if (d.what == what)
                return &d;
        return nullptr;
    }

    void enableBlend(bool on) override { blend = on; }
    void enableTexturing(bool on) override { texturing = on; }
    void colour3ub(unsigned char r, unsigned char g, unsigned char b) override { colour4ub(r, g, b, 255); }
    void colour4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a) override
    {
        current = {r, g, b, a};
    }
    void colour(const RGBAColour& c) override
    {
        // Goes through int because converting an out-of-range float straight to unsigned char is
        // undefined. The second cast then keeps the low eight bits: 300 becomes 44.
        auto byte = [](float v) { return static_cast<int>(static_cast<unsigned char>(static_cast<int>(v))); };
        current = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    }
    // The depth argument is not logged. The console's background is expected through this call
    // with texturing switched off, which is why the state is stored along with the rectangle.
    void drawTexturedQuad(float x, float y, float, float w, float h) override
    {
        Drawn d;
        d.what = "quad";
        d.x = x;
        d.y = y;
        d.w = w;
        d.h = h;
        d.colour = current;
        d.blend = blend;
        d.texturing = texturing;
        drawn.push_back(d);
    }
    void drawQuad(const Quad&) override { other("other quad"); }
    void drawLine2D(float, float, float, float, unsigned char, unsigned char, unsigned char, unsigned char) override
    {
        other("other line");
    }
    void drawLine2DWidth(float x1, float y1, float x2, float y2, float width) override
    {
        Drawn d;
        d.what = "line";
        d.x = x1;
        d.y = y1;
        d.x2 = x2;
        d.y2 = y2;
        d.width = width;
        d.colour = current;
        d.blend = blend;
        d.texturing = texturing;
        drawn.push_back(d);
    }
    FontRenderer* fontRenderer() override { return handOutFonts ? fonts : nullptr; }

private:
    // Logs drawing calls the tests do not expect. The label differs from "quad", "line" and
    // "text", so such a call upsets the index and count checks instead of passing unnoticed.
    void other(const char* what)
    {
        Drawn d;
        d.what = what;
        drawn.push_back(d);
    }
};

// The row drawn beneath the lines while the view is scrolled back: 19 carets.
const std::string carets(19, '^');

// A 640 x 480 console over the recording renderer; con_height 0.5 puts its bottom edge at y 240.
class ConsoleDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registries are global, so they are emptied first. Otherwise values left by an
        // earlier test could decide what is drawn here.
        clearCommands();
        clearGameVars();
        defineGameVar("con_colour", "0,0,0,255", "");
        defineGameVar("con_height", "0.5", "");
        defineGameVar("con_showWarnings", "0", "");
        defineGameVar("con_showDebug", "0", "");
        // The clock reads the ticks field through this, so a test moves time by assigning to
        // ticks.
        setTickSource([this] { return ticks; });
        console.init();
        console.screenWidth = 640;
        console.screenHeight = 480;
        console.open = true;
        console.setRenderer(&renderer);
    }

    void TearDown() override
    {
        // The installed source captured this fixture, so it has to be detached before the fixture
        // is destroyed.
        setTickSource(nullptr);
        clearCommands();
        clearGameVars();
    }

    // Draws one fresh frame and returns copies of its texts. Only the log is cleared; colour,
    // blend and texturing carry over from the previous frame. The log stays filled, so
    // renderer.texts() and renderer.first() can inspect the same frame afterwards.
    std::vector<Drawn> drawTexts()
    {
        renderer.drawn.clear();
        console.draw();
        return renderer.texts();
    }

    // Texts and baselines from the top of the list down, input line last.
    std::vector<std::pair<std::string, float>> layout()
    {
        std::vector<std::pair<std::string, float>> out;
        for (const Drawn& d : drawTexts())
            out.emplace_back(d.text, d.y);
        return out;
    }

    using Layout = std::vector<std::pair<std::string, float>>;

    float ticks = 1000.0f;
    // Declared before console, which is given its address, so that console is destroyed first.
    RecordingRenderer renderer;
    Console console;
};

TEST_F(ConsoleDrawTest, NothingWhileClosedOrWithoutARenderer)
{
    console.print("hello");
    console.open = false;
    console.draw();
    EXPECT_TRUE(renderer.drawn.empty());

    console.open = true;
    console.setRenderer(nullptr);
    console.draw(); // must not crash
    EXPECT_TRUE(renderer.drawn.empty());

    // Without fonts the area and separator are still drawn.
    console.setRenderer(&renderer);
    // The log is still empty here because the earlier draws added nothing, so the count of two
    // below belongs to this draw alone.
    renderer.handOutFonts = false;
    console.draw();
    ASSERT_EQ(renderer.drawn.size(), 2u);
    EXPECT_EQ(renderer.drawn[0].what, "quad");
    EXPECT_EQ(renderer.drawn[1].what, "line");
}

TEST_F(ConsoleDrawTest, AreaSeparatorAndTextState)
{
    console.print("hello");
    setGameVar("con_colour", "10,20,30,200");
    console.draw();

    // The minimum is the quad, the separator, "hello" and the input line. Asserting it first keeps
    // the indexing below in range.
    ASSERT_GE(renderer.drawn.size(), 4u);
    const Drawn& quad = renderer.drawn[0];
    EXPECT_EQ(quad.what, "quad");
    EXPECT_FLOAT_EQ(quad.x, 0);
    EXPECT_FLOAT_EQ(quad.y, 480); // top-left corner at the window's top edge
    EXPECT_FLOAT_EQ(quad.w, 640);
    EXPECT_FLOAT_EQ(quad.h, 240);
    EXPECT_EQ(quad.colour, (Colour4{10, 20, 30, 200}));
    EXPECT_FALSE(quad.blend);
    EXPECT_FALSE(quad.texturing);
    // The changed flag must be down once draw has taken up the new colour.
    EXPECT_FALSE(console.con_colour->changed);

    const Drawn& line = renderer.drawn[1];
    EXPECT_EQ(line.what, "line");
    EXPECT_FLOAT_EQ(line.x, 0);
    EXPECT_FLOAT_EQ(line.y, 240);
    EXPECT_FLOAT_EQ(line.x2, 640);
    EXPECT_FLOAT_EQ(line.y2, 240);
    EXPECT_FLOAT_EQ(line.width, 2);
    EXPECT_EQ(line.colour, (Colour4{247, 120, 23, 255}));

    // Everything after the separator must be text. Blending and texturing were off for the
    // background, so these checks also prove they were switched back on before the text.
    for (std::size_t i = 2; i < renderer.drawn.size(); ++i) {
        const Drawn& text = renderer.drawn[i];
        EXPECT_EQ(text.what, "text");
        EXPECT_FLOAT_EQ(text.x, 10);
        EXPECT_TRUE(text.blend);
        EXPECT_TRUE(text.texturing);
        EXPECT_EQ(text.font, "vera 14");
        EXPECT_EQ(text.colour, (Colour4{27, 209, 255, 255})) << text.text;
    }

    // A colour text without four numbers leaves the background as it was.
    setGameVar("con_colour", "1,2,3");
    renderer.drawn.clear();
    console.draw();
    EXPECT_EQ(renderer.drawn[0].colour, (Colour4{10, 20, 30, 200}));
}

// The height is the fraction times 480, held between 96 and 478. So 0.75 gives 360, 0.05 would
// give 24 and is raised to 96, and both 1 and 2 are cut to 478. The separator and input line must
// follow the limited height, not the raw fraction.
TEST_F(ConsoleDrawTest, HeightFollowsConHeightWithinItsLimits)
{
    struct Case {
        const char* fraction;
        float height;
    };
    for (Case c : {Case{"2", 478}, Case{"1", 478}, Case{"0.05", 96}, Case{"0.2", 96}, Case{"0.75", 360}}) {
        SCOPED_TRACE(c.fraction);
        setGameVar("con_height", c.fraction);
        const std::vector<Drawn> texts = drawTexts();
        // These pointers refer to the frame drawTexts() just logged, so they must be fetched after
        // it and again in each round.
        const Drawn* quad = renderer.first("quad");
        const Drawn* line = renderer.first("line");
        ASSERT_TRUE(quad && line);
        EXPECT_FLOAT_EQ(quad->y, 480);
        EXPECT_FLOAT_EQ(quad->h, c.height);
        EXPECT_FLOAT_EQ(line->y, 480 - c.height);
        ASSERT_EQ(texts.size(), 1u); // no lines: only the input line
        EXPECT_FLOAT_EQ(texts[0].y, 480 - c.height + 5);
    }
}

// The bottom edge is at 240, so the start is 265, and one step is added before the first line: 265
// + 14 + 2 = 281, then 297 and 313. The input line sits 5 above the edge, at 245, and is drawn
// last.
TEST_F(ConsoleDrawTest, NewestLineAtTheBottomInItsOwnColour)
{
    console.print("first");
    console.printColour("second", 255, 255, 255, 255);
    console.printColour("third", 300, 1, 2, 3); // channels keep their low eight bits
    console.input = "map e1m1";

    // Lines start 25 above the bottom edge and step by text height + 2.
    EXPECT_EQ(layout(), (Layout{{"third", 281}, {"second", 297}, {"first", 313}, {"]map e1m1", 245}}));
    // Reads the frame that layout() just drew; the colours are in the same order as the texts
    // above.
    const std::vector<Drawn> texts = renderer.texts();
    EXPECT_EQ(texts[0].colour, (Colour4{44, 1, 2, 3}));
    EXPECT_EQ(texts[1].colour, (Colour4{255, 255, 255, 255}));
    EXPECT_EQ(texts[2].colour, (Colour4{27, 209, 255, 255}));
    EXPECT_EQ(texts[3].colour, (Colour4{27, 209, 255, 255}));

    // The step is the font's own height, not a fixed one.
    renderer.fonts->height = 20;
    EXPECT_EQ(layout(), (Layout{{"third", 287}, {"second", 309}, {"first", 331}, {"]map e1m1", 245}}));
}

// Each pageup moves the view back one line, so position 2 skips l4 and l3 and starts at l2. The
// caret row takes the slot at 265 and pushes the lines up one step, so the first is at 265 + 2 *
// 16 = 297 instead of 281.
TEST_F(ConsoleDrawTest, ScrolledBackShowsTheCaretRowAndOlderLines)
{
    for (const char* text : {"l0", "l1", "l2", "l3", "l4"})
        console.print(text);
    console.keyDown(0, 0, "pageup");
    console.keyDown(0, 0, "pageup");
    ASSERT_EQ(console.scrollPosition, 2);

    EXPECT_EQ(layout(), (Layout{{carets, 265}, {"l2", 297}, {"l1", 313}, {"l0", 329}, {"]", 245}}));
    EXPECT_EQ(renderer.texts()[0].colour, (Colour4{255, 205, 22, 255}));
    EXPECT_EQ(renderer.texts()[1].colour, (Colour4{27, 209, 255, 255}));

    // New lines do not move a scrolled-back view.
    console.print("l5");
    EXPECT_EQ(layout(), (Layout{{carets, 265}, {"l2", 297}, {"l1", 313}, {"l0", 329}, {"]", 245}}));

    // Back at the newest line the row goes and the view follows again.
    for (int i = 0; i < 3; ++i)
        console.keyDown(0, 0, "pagedown");
    console.print("l6");
    Layout view = layout();
    ASSERT_GE(view.size(), 2u);
    EXPECT_EQ(view[0], (std::pair<std::string, float>{"l6", 281}));
    EXPECT_EQ(view[1], (std::pair<std::string, float>{"l5", 297}));

    // A view position past the end of the list draws what the list has.
    console.scrollPosition = 40;
    EXPECT_EQ(layout()[0], (std::pair<std::string, float>{carets, 265}));
    EXPECT_EQ(layout()[1], (std::pair<std::string, float>{"l6", 297}));
}

// A hidden line must be skipped without advancing the baseline, so the next visible line moves
// into its place. With both kinds hidden, n0 is at 297, directly above n1; showing one kind moves
// it to 313, and showing both to 329.
TEST_F(ConsoleDrawTest, HiddenWarningAndDebugLinesTakeNoRoom)
{
    console.print("n0");
    console.printWarning("warn");
    console.printDebug("debug");
    console.print("n1");

    struct Case {
        const char* warnings;
        const char* debug;
        Layout expected;
    };
    const Case cases[] = {
        {"0", "0", {{"n1", 281}, {"n0", 297}, {"]", 245}}},
        {"1", "0", {{"n1", 281}, {"warn", 297}, {"n0", 313}, {"]", 245}}},
        {"0", "1", {{"n1", 281}, {"debug", 297}, {"n0", 313}, {"]", 245}}},
        {"1", "1", {{"n1", 281}, {"debug", 297}, {"warn", 313}, {"n0", 329}, {"]", 245}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("warnings ") + c.warnings + ", debug " + c.debug);
        setGameVar("con_showWarnings", c.warnings);
        setGameVar("con_showDebug", c.debug);
        EXPECT_EQ(layout(), c.expected);
    }
    setGameVar("con_showWarnings", "1");
    setGameVar("con_showDebug", "1");
    // Called only to draw a frame with both kinds visible. Its texts run n1, debug, warn, n0, so
    // index 1 is the debug line and index 2 the warning.
    layout();
    EXPECT_EQ(renderer.texts()[1].colour, (Colour4{0, 225, 0, 255}));
    EXPECT_EQ(renderer.texts()[2].colour, (Colour4{225, 0, 0, 255}));

    // A hidden newest line still leaves the caret row out: the view is on the newest line.
    setGameVar("con_showDebug", "0");
    console.printDebug("late debug");
    // A caret row would have come first, at 265. Finding n1 at 281 shows that the hidden line
    // neither takes a slot nor counts as scrolling back.
    EXPECT_EQ(layout()[0], (std::pair<std::string, float>{"n1", 281}));
}

// With text height 14 the limit is 480 - 14 - 5 = 461. The 27th line is at 27 + 27 * 16 = 459 and
// the next would be at 475, so 27 are shown. With height 20 the limit is 455: the 19th line is at
// 27 + 19 * 22 = 445 and the next would be at 467.
TEST_F(ConsoleDrawTest, LinesStopBelowTheTopOfTheWindow)
{
    setGameVar("con_height", "1"); // 478 high: lines start at y 27
    for (int i = 0; i < 100; ++i)
        console.print("line " + std::to_string(i));

    struct Case {
        float textHeight;
        std::size_t shown;
        float newestY, oldestY;
    };
    // The last line drawn is the last whose baseline stays within window height - height - 5.
    for (Case c : {Case{14, 27, 43, 459}, Case{20, 19, 49, 445}}) {
        SCOPED_TRACE(c.textHeight);
        renderer.fonts->height = c.textHeight;
        std::vector<Drawn> texts = drawTexts();
        // One more than the lines shown, because the input line is drawn even when the list is cut
        // short.
        ASSERT_EQ(texts.size(), c.shown + 1);
        EXPECT_EQ(texts.front().text, "line 99");
        EXPECT_FLOAT_EQ(texts.front().y, c.newestY);
        EXPECT_EQ(texts[c.shown - 1].text, "line " + std::to_string(100 - c.shown));
        EXPECT_FLOAT_EQ(texts[c.shown - 1].y, c.oldestY);
        EXPECT_EQ(texts.back().text, "]");
        EXPECT_FLOAT_EQ(texts.back().y, 7);
    }
}

// The cursor appears once more than 500 ticks have passed, so 1500 is still without it and 1501
// has it. The steps depend on each other: the draw at 2000 still shows it and starts a new period,
// making 2300 only 300 ticks in. The late draw at 3100 likewise shows it and restarts the period,
// so 3200 is 100 ticks in. A fixed phase counted from 1000 would hide it at 3100.
TEST_F(ConsoleDrawTest, CursorShowsInTheSecondHalfOfEachSecond)
{
    console.input = "ab";
    console.cursorTimer.reset(); // at 1000
    struct Step {
        float at;
        const char* text;
    };
    for (Step s : {Step{1200, "]ab"}, Step{1500, "]ab"}, Step{1501, "]ab_"}, Step{1999, "]ab_"},
                   Step{2000, "]ab_"}, Step{2300, "]ab"}, Step{2600, "]ab_"}, Step{3100, "]ab_"},
                   Step{3200, "]ab"}}) {
        ticks = s.at;
        std::vector<Drawn> texts = drawTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, s.text) << "at " << s.at;
    }
}

// The console in a real window with the shipped fonts.
TEST(ConsoleWindowTest, DrawsAreaSeparatorAndColouredText)
{
    TempDir dir;
    copyGameDir(dir.path());
    ScopedWorkingDir cwd(dir.path());
    float ticks = 0.0f;
    setTickSource([&ticks] { return ticks; });
    {
        // The inner block destroys the console and the window before the working directory and
        // temporary directory objects go.
        RenderWindow window(480, 320);
        ASSERT_TRUE(window.ok()) << "no window on DISPLAY (run under Xvfb): " << window.error();
        Renderer& r = window.renderer();
        ImageFontRenderer* fonts = new ImageFontRenderer();
        r.setFontRenderer(fonts);
        fonts->setRenderer(&r);
        ASSERT_TRUE(fonts->init());

        setGameVar("con_height", "0.5");
        setGameVar("con_colour", "40,40,110,255");
        setGameVar("con_showWarnings", "1");
        setGameVar("con_showDebug", "0");
        Console console;
        console.init();
        console.screenWidth = 480;
        console.screenHeight = 320;
        console.open = true;
        console.setRenderer(&r);
        console.print("Brontavurex console");
        console.printColour("White line WWWW", 255, 255, 255, 255);
        console.printWarning("Warning line WWWW");
        console.printColour("Yellow line WWWW", 255, 230, 0, 255);
        console.printDebug("hidden debug line");
        console.input = "map start";
        // The console was created with the clock at 0, so 600 ticks have passed, which is beyond
        // the 500 the cursor stays hidden.
        ticks = 600.0f; // cursor showing

        window.begin2DPicture();
        console.draw();

        // Background over the top half, separator on its bottom edge, the cleared window below.
        EXPECT_TRUE(colourNear(window.pixel(470, 310), 40, 40, 110)) << describe(window.pixel(470, 310));
        EXPECT_TRUE(colourNear(window.pixel(470, 165), 40, 40, 110)) << describe(window.pixel(470, 165));
        EXPECT_TRUE(colourNear(window.pixel(240, 160), 247, 120, 23)) << describe(window.pixel(240, 160));
        EXPECT_TRUE(colourNear(window.pixel(470, 156), 0, 0, 0)) << describe(window.pixel(470, 156));

        // Each line's ink sits at its baseline (newest at 201, stepping by 16) in its colour.
        auto inkNear = [&window](int baseline, int r, int g, int b) {
            int count = 0;
            for (const Rgba& p : window.readPixels(10, baseline - 3, 200, 16))
                if (colourNear(p, r, g, b, 12))
                    ++count;
            return count;
        };
        EXPECT_GT(inkNear(201, 255, 230, 0), 20) << "yellow line";
        EXPECT_GT(inkNear(217, 225, 0, 0), 20) << "warning line";
        EXPECT_GT(inkNear(233, 255, 255, 255), 20) << "white line";
        EXPECT_GT(inkNear(249, 27, 209, 255), 20) << "normal line";
        // The debug line is the newest, so if it were shown it would occupy this baseline and push
        // the yellow line up to 217.
        EXPECT_EQ(inkNear(201, 0, 225, 0), 0) << "debug line drawn";
        EXPECT_EQ(inkNear(265, 27, 209, 255), 0) << "something above the oldest line";
        // The input line with its cursor; "_" lies on the baseline past "]map start".
        EXPECT_GT(inkNear(165, 27, 209, 255), 20) << "input line";
        // Text starts at x 10, so adding the width of the prompt and input gives the place where
        // the cursor begins. The separator's orange can fall into the strip read below, but it is
        // too far from the text colour to be counted.
        const float cursorX = 10 + fonts->textWidth("]map start");
        int cursorInk = 0;
        for (const Rgba& p : window.readPixels(static_cast<int>(cursorX), 160, 12, 8))
            if (colourNear(p, 27, 209, 255, 40))
                ++cursorInk;
        EXPECT_GT(cursorInk, 2) << "cursor";

        // When the variable is set, the picture is written to that directory; otherwise it goes
        // into the test's temporary directory.
        const char* keep = std::getenv("BX_SCREENSHOT_DIR");
        const std::string path = keep ? std::string(keep) + "/console.png" : dir.file("console.png");
        ASSERT_TRUE(window.saveScreenshot(path));
        EXPECT_TRUE(fileExists(path));
    }
    setTickSource(nullptr);
}

} // namespace
