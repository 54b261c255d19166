#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "presentation/fx/SimpleFadeOverlay.h"
#include "presentation/hud/Hud.h"
#include "presentation/hud/ImageHudItem.h"
#include "presentation/hud/TextHudItem.h"
#include "presentation/render/ImageFontRenderer.h"
#include "presentation/render/Renderer.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"
#include "unit/HudRecordingRenderer.h"

namespace {

// Records what happens to it, for the draw order and the hooks.
class ProbeItem : public HudItem {
public:
    ProbeItem(const std::string& name, std::vector<std::string>* log) : name(name), log(log) {}
    ~ProbeItem() override { log->push_back("deleted " + name); }
    void draw(IRenderer*, float dt) override { log->push_back(callText("draw", name, x, y, width, height, dt)); }

    std::string name;
    std::vector<std::string>* log;
};

// A HUD that sets its own design size and lays an item out in its resize hook, as the
// in-game HUD does.
class SmallDesignHud : public Hud {
public:
    SmallDesignHud()
    {
        designWidth = 320;
        designHeight = 200;
        corner = new HudItem();
        addItem(corner);
    }
    void onResize(int w, int h) override
    {
        hookSaw = callText("onResize", w, h, windowWidth, windowHeight);
        // Anchored to the top-right corner of the design space whatever the window.
        corner->setPosition(designWidth - 20, designHeight);
    }

    HudItem* corner;
    std::string hookSaw;
};

std::string placement(const HudItem& item)
{
    return callText("at", item.x, item.y, "size", item.width, item.height);
}

} // namespace

TEST(HudTest, ItemsScaleEachAxisToTheWindowAndTruncateEachValueOnItsOwn)
{
    struct Case {
        int windowW, windowH;
        int x, y, w, h; // design
        const char* expected;
    };
    const Case cases[] = {
        {800, 600, 100, 50, 64, 32, "at 125 62 size 80 40"},
        {640, 480, 100, 50, 64, 32, "at 100 50 size 64 32"},
        // Aspect ratio follows the window: x by 2, y by 1.5.
        {1280, 720, 100, 51, 64, 33, "at 200 76 size 128 49"},
        {320, 240, 101, 51, 63, 33, "at 50 25 size 31 16"},
        // Position and size truncated apart: the right edge 3 + 3 is one short of 7.5.
        {800, 600, 3, 3, 3, 3, "at 3 3 size 3 3"},
        // Window sizes whose scale is not exact in binary: 672 / 640 and 250 / 480 as floats
        // put these a whole pixel short (62 and 249).
        {672, 250, 60, 480, 640, 240, "at 63 250 size 672 125"},
        {1366, 768, 320, 240, 16, 16, "at 683 384 size 34 25"},
        // Truncation is toward zero, also for items placed off the left or bottom edge.
        {800, 600, -3, -3, 0, 0, "at -3 -3 size 0 0"},
        {1000, 700, -5, -7, 5, 7, "at -7 -10 size 7 10"},
    };
    for (const Case& c : cases) {
        Hud hud;
        auto* item = new HudItem();
        item->setPosition(c.x, c.y);
        item->setSize(c.w, c.h);
        hud.addItem(item);
        hud.resize(c.windowW, c.windowH);
        EXPECT_EQ(c.expected, placement(*item)) << "window " << c.windowW << "x" << c.windowH;
        EXPECT_EQ(c.windowW, hud.windowWidth);
        EXPECT_EQ(c.windowH, hud.windowHeight);
        // The design values are never touched by scaling.
        EXPECT_EQ(c.x, item->designX);
        EXPECT_EQ(c.h, item->designHeight);
    }
}

TEST(HudTest, ResizingAgainRescalesFromTheDesignNotFromThePreviousWindow)
{
    Hud hud;
    auto* item = new HudItem();
    item->setPosition(101, 99);
    item->setSize(7, 9);
    hud.addItem(item);
    hud.resize(320, 240);
    hud.resize(333, 251);
    hud.resize(1280, 960);
    EXPECT_EQ("at 202 198 size 14 18", placement(*item));
}

TEST(HudTest, LateItemsPlacedItemsAndHiddenItems)
{
    std::vector<std::string> log;
    HudRecordingRenderer renderer;
    Hud hud;
    auto* first = new ProbeItem("first", &log);
    first->setPosition(64, 48);
    hud.addItem(first);
    hud.resize(1280, 960);

    // Added after the resize: zero until the next one, unless placed.
    auto* late = new ProbeItem("late", &log);
    late->setPosition(10, 10);
    late->setSize(10, 10);
    hud.addItem(late);
    EXPECT_EQ("at 0 0 size 0 0", placement(*late));
    hud.placeItem(late, 320, 240);
    EXPECT_EQ("at 640 480 size 0 0", placement(*late));
    EXPECT_EQ(10, late->designX) << "placing leaves the design position";

    // A hidden item is not drawn but still follows the window.
    first->visible = false;
    hud.resize(640, 480);
    EXPECT_EQ("at 64 48 size 0 0", placement(*first));
    EXPECT_EQ("at 10 10 size 10 10", placement(*late)) << "the next resize puts it back at its design point";

    log.clear();
    hud.draw(&renderer, 0.02f);
    EXPECT_EQ((std::vector<std::string>{"begin2D", "end2D"}), renderer.calls);
    EXPECT_EQ((std::vector<std::string>{"draw late 10 10 10 10 0.02"}), log);

    first->visible = true;
    log.clear();
    hud.draw(&renderer, 0.5f);
    EXPECT_EQ((std::vector<std::string>{"draw first 64 48 0 0 0.5", "draw late 10 10 10 10 0.5"}), log)
        << "insertion order";
}

TEST(HudTest, TheHudOwnsItsItemsOnceEach)
{
    std::vector<std::string> log;
    {
        Hud hud;
        auto* a = new ProbeItem("a", &log);
        hud.addItem(a);
        hud.addItem(a); // the second would be deleted twice
        hud.addItem(nullptr);
        hud.addItem(new ProbeItem("b", &log));
        EXPECT_EQ(2u, hud.items.size());
        hud.resize(800, 600);
        HudRecordingRenderer renderer;
        hud.draw(&renderer, 0);
        hud.draw(nullptr, 0);
    }
    EXPECT_EQ((std::vector<std::string>{"draw a 0 0 0 0 0", "draw b 0 0 0 0 0", "deleted a", "deleted b"}), log);
}

TEST(HudTest, ASubclassSetsItsDesignSizeAndLaysOutInItsResizeHook)
{
    SmallDesignHud hud;
    hud.resize(960, 600);
    EXPECT_EQ("onResize 960 600 960 600", hud.hookSaw) << "the hook sees the new window size";
    // Moved by the hook in the same resize: scaled by 3 both ways.
    EXPECT_EQ("at 900 600 size 0 0", placement(*hud.corner));
    hud.placeItem(hud.corner, 160, 100);
    EXPECT_EQ("at 480 300 size 0 0", placement(*hud.corner));

    // Without a design size the items stay in window pixels instead of dividing by zero.
    Hud bare;
    bare.designWidth = 0;
    bare.designHeight = -1;
    auto* item = new HudItem();
    item->setPosition(33, 44);
    item->setSize(5, 6);
    bare.addItem(item);
    bare.resize(1024, 768);
    EXPECT_EQ("at 33 44 size 5 6", placement(*item));
}

TEST(HudTest, TextItemsDrawAtTheScaledPenPositionInTheirFontsOwnPixelSize)
{
    HudRecordingRenderer renderer;
    Hud hud;
    auto* plain = new TextHudItem();
    EXPECT_EQ("vera", plain->fontName);
    EXPECT_EQ(12, plain->fontSize);
    EXPECT_FALSE(plain->shadow);
    plain->setPosition(100, 50);
    plain->setText("Health 100");
    plain->setColour(255, 80, 5, 200);
    hud.addItem(plain);

    auto* shadowed = new TextHudItem();
    shadowed->setPosition(320, 460);
    shadowed->setFont("vera", 18);
    shadowed->setText("Race time");
    shadowed->shadow = true;
    hud.addItem(shadowed);

    hud.resize(1280, 720);
    hud.draw(&renderer, 0.01f);
    EXPECT_EQ((std::vector<std::string>{"begin2D", "texturing on", "colour 255 80 5 200", "texturing on",
                                        "colour 0 0 0 0", "end2D"}),
              renderer.calls);
    // Scaled positions, unscaled font sizes.
    EXPECT_EQ((std::vector<std::string>{"font vera 12", "text 200 75 Health 100", "font vera 18",
                                        "shadowtext 640 690 Race time"}),
              renderer.fonts.calls);

    // No font renderer yet: nothing drawn, nothing broken.
    renderer.clear();
    renderer.fontsToHandOut = nullptr;
    hud.draw(&renderer, 0.01f);
    EXPECT_EQ((std::vector<std::string>{"begin2D", "end2D"}), renderer.calls);
}

TEST(HudTest, ImageItemsFillTheirScaledBoxFromTheTopLeftCorner)
{
    HudRecordingRenderer renderer;
    Hud hud;
    auto* icon = new ImageHudItem();
    icon->setImage("data/images/hud/armour", ".png");
    EXPECT_EQ("data/images/hud/armour.png", icon->imagePath);
    EXPECT_EQ("data/images/hud/armour_glow.png", icon->glowImagePath);
    icon->setPosition(100, 50);
    icon->setSize(64, 32);
    RGBAColour tint(255, 255, 255, 255);
    icon->setColourFrom(tint);
    hud.addItem(icon);

    auto* additive = new ImageHudItem();
    additive->setImage("data/images/bar", ".tga");
    additive->setPosition(0, 480);
    additive->setSize(640, 16);
    additive->additive = true;
    additive->clamp = true;
    additive->setColour(10, 20, 30, 40);
    hud.addItem(additive);

    hud.resize(800, 600);
    hud.draw(&renderer, 0);
    EXPECT_EQ((std::vector<std::string>{"begin2D", "colour 255 255 255 255",
                                        "image 125 62 0 80 40 data/images/hud/armour.png alpha repeat",
                                        "colour 10 20 30 40",
                                        "image 0 600 0 800 20 data/images/bar.tga additive clamp", "end2D"}),
              renderer.calls);
}

TEST(HudTest, GlowLayersFadeByTheirStepAndNeverWrapAround)
{
    struct Case {
        float alpha;
        int layers, step;
        std::vector<int> layerAlphas;
    };
    const Case cases[] = {
        {255, 2, 150, {255, 105}},
        {200.9f, 3, 50, {200, 150, 100}},
        // Below zero a byte would wrap to 211 and the third layer would outshine the second.
        {255, 3, 150, {255, 105, 0}},
        {100, 3, -100, {100, 200, 255}},
        {255, 0, 10, {}},
    };
    for (const Case& c : cases) {
        HudRecordingRenderer renderer;
        ImageHudItem item;
        item.setImage("icon", ".png");
        item.glow = true;
        item.clamp = true;
        item.glowLayers = c.layers;
        item.glowAlphaStep = c.step;
        item.colour.setRGBA(300.7f, 20, 30, c.alpha);
        item.x = 5;
        item.y = 6;
        item.width = 7;
        item.height = 8;
        item.draw(&renderer, 0);

        std::vector<std::string> expected = {"colour 300.7 20 30 " + callText("", c.alpha).substr(1),
                                             "image 5 6 0 7 8 icon.png alpha clamp"};
        for (int a : c.layerAlphas) {
            // Red taken as its low eight bits, as every colour channel is.
            expected.push_back(callText("colour4ub", 44, 20, 30, a));
            expected.push_back("image 5 6 0 7 8 icon_glow.png additive clamp");
        }
        EXPECT_EQ(expected, renderer.calls) << "alpha " << c.alpha << ", " << c.layers << " layers, step " << c.step;
    }

    // Without the glow flag only the picture is drawn.
    HudRecordingRenderer renderer;
    ImageHudItem plain;
    plain.setImage("icon", ".png");
    plain.glowLayers = 3;
    plain.draw(&renderer, 0);
    EXPECT_EQ(2u, renderer.calls.size());
}

// The real renderer in a real window: a blue picture, a fade overlay half way through its
// second over it, and a HUD with a picture and two texts over both, as a frame draws them.
class HudWindowTest : public ::testing::Test {
protected:
    HudWindowTest() : cwd(dir.path()) {}

    void SetUp() override
    {
        copyGameDir(dir.path());
        // Top half yellow, bottom half green, so the picture's orientation shows as well.
        ASSERT_TRUE(writeTestImage(dir.file("data/images/hudtest.png"), 32, 32, [](int, int y) {
            return y < 16 ? Rgba{255, 255, 0, 255} : Rgba{0, 255, 0, 255};
        }));
        window.reset(new RenderWindow(320, 240));
        ASSERT_TRUE(window->ok()) << "no window on DISPLAY (run under Xvfb): " << window->error();
        fonts = new ImageFontRenderer();
        window->renderer().setFontRenderer(fonts);
        fonts->setRenderer(&window->renderer());
        ASSERT_TRUE(fonts->init());
    }

    // Pixels in the box whose colour is near (r, g, b).
    int countNear(int x, int y, int w, int h, int r, int g, int b, int tolerance)
    {
        int n = 0;
        for (Rgba px : window->readPixels(x, y, w, h))
            if (colourNear(px, r, g, b, tolerance))
                ++n;
        return n;
    }

    TempDir dir;
    ScopedWorkingDir cwd;
    std::unique_ptr<RenderWindow> window;
    ImageFontRenderer* fonts = nullptr; // owned by the renderer
};

TEST_F(HudWindowTest, AHalfFadedOverlayUnderAHudPictureAndTexts)
{
    Renderer& r = window->renderer();
    window->begin2DPicture();
    r.enableTexturing(false);
    r.enableBlend(false);
    r.colour4ub(0, 0, 200, 255);
    r.drawTexturedQuad(0, 240, 0, 320, 240);

    std::unique_ptr<SimpleFadeOverlay> fade(SimpleFadeOverlay::fadeFromBlack(1.0f));
    fade->draw(&r, 0.5f);
    ASSERT_TRUE(fade->alive);

    Hud hud;
    auto* picture = new ImageHudItem();
    picture->setImage("data/images/hudtest", ".png");
    picture->setPosition(100, 400);
    picture->setSize(64, 64);
    picture->setColour(255, 255, 255, 255);
    hud.addItem(picture);
    auto* label = new TextHudItem();
    label->setPosition(40, 60);
    label->setText("SCORE");
    label->shadow = true;
    hud.addItem(label);
    auto* count = new TextHudItem();
    count->setPosition(400, 60);
    count->setText("42");
    count->setColour(255, 0, 0, 255);
    hud.addItem(count);
    hud.resize(320, 240);
    hud.draw(&r, 0.5f);

    // Alpha 127 of black over blue 200 leaves about 100.
    const int faded = 100;
    EXPECT_TRUE(colourNear(window->pixel(5, 5), 0, 0, faded)) << describe(window->pixel(5, 5));
    EXPECT_TRUE(colourNear(window->pixel(300, 230), 0, 0, faded)) << describe(window->pixel(300, 230));

    // Design (100, 400) size 64 becomes window (50, 200) size 32: pixels x 50..81, y 168..199,
    // the point being the picture's top-left corner.
    struct Probe {
        int x, y;
        int r, g, b;
    };
    const Probe probes[] = {
        {50, 199, 255, 255, 0}, {81, 184, 255, 255, 0}, {50, 183, 0, 255, 0}, {81, 168, 0, 255, 0},
        {49, 199, 0, 0, faded}, {50, 200, 0, 0, faded}, {82, 168, 0, 0, faded}, {81, 167, 0, 0, faded},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(colourNear(window->pixel(p.x, p.y), p.r, p.g, p.b, 6))
            << "(" << p.x << ", " << p.y << ") " << describe(window->pixel(p.x, p.y));

    // "SCORE" from the pen at (20, 30): white letters with black shadow pixels among them.
    EXPECT_GT(countNear(18, 26, 60, 16, 255, 255, 255, 40), 20);
    EXPECT_GT(countNear(18, 26, 60, 16, 0, 0, 0, 20), 5);
    // "42" from (200, 30) in its own colour: red, and no white.
    EXPECT_GT(countNear(198, 26, 30, 16, 255, 0, 0, 60), 10);
    EXPECT_EQ(0, countNear(198, 26, 30, 16, 255, 255, 255, 40));
    // The text stays at its pixel size: nothing of it beyond a 12-pixel font's reach.
    EXPECT_EQ(0, countNear(18, 50, 80, 30, 255, 255, 255, 40));
    EXPECT_TRUE(colourNear(window->pixel(150, 35), 0, 0, faded)) << describe(window->pixel(150, 35));

    std::string shot = dir.file("hud.png");
    ASSERT_TRUE(window->saveScreenshot(shot));
    int w = 0, h = 0;
    std::vector<Rgba> pixels;
    ASSERT_TRUE(readTestImage(shot, w, h, pixels));
    ASSERT_EQ(320, w);
    ASSERT_EQ(240, h);
    // Row 0 of the file is the window's top row.
    Rgba topLeftOfPicture = pixels[(239 - 199) * 320 + 50];
    EXPECT_TRUE(colourNear(topLeftOfPicture, 255, 255, 0, 6)) << describe(topLeftOfPicture);
    if (const char* keep = std::getenv("BX_KEEP_SCREENSHOTS"))
        window->saveScreenshot(std::string(keep) + "/hud_overlay.png");
}
