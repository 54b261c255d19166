/*
 * Exercises the bitmap fonts at three depths: reading descriptor files, measuring text, and
 * drawing it in a real window. The first fixture writes small XML files into a temporary directory
 * that is also the working directory, and the metrics fixture builds on it with a renderer that
 * needs no window. The drawing fixture copies the game data, opens a window, joins it to an
 * ImageFontRenderer and calls init, which loads the fonts and then fetches their texture ids. Its
 * cases draw text, read the pixels back, reduce them to a bounding box and compare that with the
 * glyph records. Paths are relative, so the working directory must be set before a font is loaded.
 */
#include <GL/gl.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "presentation/render/Font.h"
#include "presentation/render/ImageFontRenderer.h"
#include "presentation/render/Renderer.h"
#include "presentation/render/TextureManager.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

namespace {

// Builds one glyph element. The texture coordinates are fixed at 0.5 on purpose: a loader that
// trusted them, rather than working them out from x, y, width and height, would fail the
// comparisons below.
std::string glyphXml(int charcode, int x, int y, int width, int height, int top, float xadvance,
                     const std::string& image = "test.png") {
    return "<glyph charcode=\"" + std::to_string(charcode) + "\" image=\"" + image + "\" x=\"" + std::to_string(x) +
           "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" top=\"" + std::to_string(top) + "\" xadvance=\"" + std::to_string(xadvance) +
           "\" s=\"0.5\" t=\"0.5\" s2=\"0.5\" t2=\"0.5\" />\n";
}

// Descriptor files written by the tests themselves, read through the resource manager.
class FontFileTest : public ::testing::Test {
protected:
    // Enters the temporary directory, so that the relative "data/fonts/" path used by Font::load
    // ends at the files writeFont makes.
    FontFileTest() : cwd(dir.path()) {}
    void writeFont(const std::string& file, const std::string& xml) { writeFile(dir.file("data/fonts/" + file), xml); }

    // Must stay declared before cwd. Members are built in declaration order and cwd's initializer
    // reads dir.path(); in reverse, cwd is destroyed while the directory object still exists.
    TempDir dir;
    ScopedWorkingDir cwd;
};

// Pins down that a glyph's index is its place among the glyph elements: the first has charcode 65
// yet is descriptor 0, and the comment between glyphs takes up no position.
TEST_F(FontFileTest, GlyphsComeInFilePositionWithComputedTexCoords) {
    writeFont("t.xml",
              "<?xml version=\"1.0\" ?>\n<font name=\"ignored\" size=\"99\">\n<descriptors>\n" +
                  glyphXml(65, 0, 256, 0, 0, 0, 0) +  // position 0 whatever its charcode says
                  "<!-- a comment between glyphs -->\n" + glyphXml(1, 16, 240, 8, 12, 9, 6.5f) +
                  "<glyph />\n"
                  "</descriptors>\n<imageindex>\n<image filename=\"test.png\" />\n<image filename=\"more.png\" />\n"
                  "</imageindex>\n</font>\n");
    Font font;
    ASSERT_TRUE(font.load("t.xml"));
    ASSERT_EQ(3u, font.glyphs.size());
    EXPECT_EQ(65, font.descriptor(0)->charcode);
    // Expected coordinates come from the rectangle x 16, y 240, 8 by 12, on a 256 pixel picture: s
    // = 16/256 = 0.0625, s2 = (16 + 8)/256 = 0.09375, t = 240/256 = 0.9375, t2 = (240 - 12)/256.
    // So y names the top edge and the height is subtracted from it.
    CharacterDescriptor* g = font.descriptor(1);
    ASSERT_NE(nullptr, g);
    EXPECT_EQ("test.png", g->image);
    EXPECT_EQ(8, g->width);
    EXPECT_EQ(12, g->height);
    EXPECT_EQ(9, g->top);
    EXPECT_FLOAT_EQ(6.5f, g->xadvance);
    // The file's s, t, s2, t2 are replaced by values from the pixel rectangle.
    EXPECT_FLOAT_EQ(0.0625f, g->s);
    EXPECT_FLOAT_EQ(0.9375f, g->t);
    EXPECT_FLOAT_EQ(0.09375f, g->s2);
    EXPECT_FLOAT_EQ(228.0f / 256.0f, g->t2);
    EXPECT_FLOAT_EQ(12.0f, font.advance(1));
    // Missing attributes read as zero.
    CharacterDescriptor* empty = font.descriptor(2);
    EXPECT_EQ(0, empty->width);
    EXPECT_EQ("", empty->image);
    // With three glyphs the valid indexes are 0 to 2. The negative index matters because a byte
    // above 127 turns negative where char is signed: 0xe9 is 233, and 233 - 256 = -23.
    EXPECT_EQ(nullptr, font.descriptor(3));
    EXPECT_EQ(nullptr, font.descriptor(-23));
    EXPECT_FLOAT_EQ(0.0f, font.advance(3));
    // Image names come from the imageindex element in file order; more.png is listed although no
    // glyph uses it.
    EXPECT_EQ((std::vector<std::string>{"test.png", "more.png"}), font.imageFiles());

    // Asking for a new descriptor at an occupied index leaves a blank one there, so the width of 8
    // becomes 0. An index past the end is ignored and does not grow the list.
    font.newDescriptor(1);
    EXPECT_EQ(0, font.descriptor(1)->width);
    font.newDescriptor(50);
    EXPECT_EQ(3u, font.glyphs.size());
}

// Three different failures must end the same way, with false and one message naming the path: no
// file at all, XML that is cut short, and well-formed XML without a descriptors element.
TEST_F(FontFileTest, UnreadableFontFiles) {
    writeFont("broken.xml", "<font><descriptors>");
    writeFont("nodescriptors.xml", "<font><imageindex><image filename=\"a.png\"/></imageindex></font>");
    for (const char* file : {"absent.xml", "broken.xml", "nodescriptors.xml"}) {
        SCOPED_TRACE(file);
        Font font;
        // Has to exist before load runs, since it is what collects the message.
        StdoutCapture out;
        EXPECT_FALSE(font.load(file));
        std::string expected = "Could not load font file 'data/fonts/" + std::string(file) + "'\n";
        EXPECT_NE(std::string::npos, out.text().find(expected)) << out.text();
    }
}

// Guards the shipped data, not the loader: a character is looked up by position, so a glyph
// dropped from a file would shift every later letter.
TEST_F(FontFileTest, ShippedFontsHaveEveryPrintableGlyph) {
    copyGameDir(dir.path());
    const std::pair<const char*, const char*> files[] = {{"vera_12.xml", "vera_12.png"},
                                                        {"verabd_14.xml", "verabd_14.png"},
                                                        {"verabd_18.xml", "verabd_18.png"},
                                                        {"verabd_24.xml", "verabd_24.png"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.first);
        Font font;
        ASSERT_TRUE(font.load(f.first));
        EXPECT_EQ(std::vector<std::string>{f.second}, font.imageFiles());
        EXPECT_EQ(128u, font.glyphs.size());
        // 33 to 126 are the ASCII characters with visible ink. Space (32) and the control codes
        // are left out because they may rightly have zero width.
        for (int code = 33; code < 127; ++code) {
            CharacterDescriptor* g = font.descriptor(code);
            ASSERT_NE(nullptr, g);
            EXPECT_EQ(f.second, g->image);
            EXPECT_GT(g->width, 0) << code;
            // Inside the 256 x 256 picture, y being the top edge counted from the bottom row.
            EXPECT_GE(g->t2, 0.0f) << code;
            EXPECT_LE(g->t, 1.0f) << code;
            EXPECT_LE(g->s2, 1.0f) << code;
        }
    }
}

// A font renderer whose fonts come from small files, without any window.
class FontMetricsTest : public FontFileTest {
protected:
    void SetUp() override {
        // 'a' 7 wide advancing 9, 'b' 10 wide advancing 4: the wider of the two counts.
        std::string glyphs;
        // Writes all 128 codes in order, because position decides the index: 'a' must be the 98th
        // element to be found at 97. The other glyphs have no size and no advance.
        for (int code = 0; code < 128; ++code) {
            if (code == 'a') glyphs += glyphXml(code, 0, 256, 7, 8, 8, 9);
            else if (code == 'b') glyphs += glyphXml(code, 10, 256, 10, 8, 8, 4);
            else glyphs += glyphXml(code, 0, 256, 0, 0, 0, 0);
        }
        writeFont("m.xml", "<font><descriptors>" + glyphs +
                               "</descriptors><imageindex><image filename=\"test.png\"/></imageindex></font>");
    }
    // Starts without any font, which lets a test look at the state before addFont and selectFont.
    ImageFontRenderer fonts;
};

// Adding and selecting are separate steps: a loaded font is not current until it is selected, and
// a failed load adds nothing to the list. The same file may be added repeatedly under different
// sizes, or even under the same one.
TEST_F(FontMetricsTest, SelectFontByExactNameAndSize) {
    ASSERT_TRUE(fonts.addFont("m.xml", "vera", 14));
    ASSERT_TRUE(fonts.addFont("m.xml", "vera", 12));
    ASSERT_TRUE(fonts.addFont("m.xml", "vera", 14));
    EXPECT_FALSE(fonts.addFont("none.xml", "vera", 18));
    ASSERT_EQ(3u, fonts.fontList().size());
    EXPECT_EQ(nullptr, fonts.currentFont());

    fonts.selectFont("vera", 14);
    // The last font of that name and size wins.
    EXPECT_EQ(fonts.fontList()[2], fonts.currentFont());
    // Without an exact match the selection stays as it was. Here the size is wrong, and in the
    // next call the capital letter is.
    fonts.selectFont("vera", 16);
    EXPECT_EQ(fonts.fontList()[2], fonts.currentFont());
    fonts.selectFont("Vera", 12);
    EXPECT_EQ(fonts.fontList()[2], fonts.currentFont());
    fonts.selectFont("vera", 12);
    EXPECT_EQ(fonts.fontList()[1], fonts.currentFont());

    // Clearing also drops the current font, which would otherwise point at an entry no longer in
    // the list.
    fonts.clearFonts();
    EXPECT_EQ(nullptr, fonts.currentFont());
    EXPECT_TRUE(fonts.fontList().empty());
}

// Covers the two ways of measuring: a fixed 16 by 16 answer while no font is selected, whatever
// the text, and sums over the glyphs afterwards.
TEST_F(FontMetricsTest, WidthHeightAndCentring) {
    EXPECT_FLOAT_EQ(16.0f, fonts.textWidth(""));
    EXPECT_FLOAT_EQ(16.0f, fonts.textWidth("abc"));
    EXPECT_FLOAT_EQ(16.0f, fonts.textHeight("abc"));

    ASSERT_TRUE(fonts.addFont("m.xml", "vera", 14));
    fonts.selectFont("vera", 14);
    EXPECT_FLOAT_EQ(0.0f, fonts.textWidth(""));
    // (1 + 9) + (1 + 10); the byte above 127 has no glyph and adds nothing.
    EXPECT_FLOAT_EQ(21.0f, fonts.textWidth("ab"));
    // The literal is split in two because a hex escape takes every hex digit that follows: "\xe9b"
    // would be read as a single escape.
    EXPECT_FLOAT_EQ(21.0f, fonts.textWidth("a\xe9" "b"));
    // Scale does not enter the width.
    fonts.setScale(2.0f);
    EXPECT_FLOAT_EQ(2.0f, fonts.scale());
    EXPECT_FLOAT_EQ(21.0f, fonts.textWidth("ab"));
    // The height is the font's nominal size, 14, not the tallest glyph (8), and the scale of 2
    // does not change it.
    EXPECT_FLOAT_EQ(14.0f, fonts.textHeight("ab"));

    // Four 'a' are 40 wide: centred in 100 from 0 starts at 30.
    EXPECT_FLOAT_EQ(30.0f, fonts.centredX(0, 100, "aaaa"));
    // Middle of the box less half the text height: 100 - 50/2 - 14/2 = 68. The scale is still 2
    // here and leaves both centring results alone.
    EXPECT_FLOAT_EQ(100.0f - 25.0f - 7.0f, fonts.centredY(100, 50, "aaaa"));
}

// The base class measures on a fixed grid of 16 pixels per character. Its vertical centring adds
// half a cell, 100 - 25 + 8 = 83, where the image fonts subtract half the height.
TEST(FontRendererBase, GridFontMetrics) {
    FontRenderer base;
    EXPECT_FLOAT_EQ(48.0f, base.textWidth("abc"));
    EXPECT_FLOAT_EQ(16.0f, base.textHeight("abc"));
    // Integer halving of 16 x length.
    EXPECT_FLOAT_EQ(50.0f - 24.0f, base.centredX(0, 100, "abc"));
    EXPECT_FLOAT_EQ(100.0f - 25.0f + 8.0f, base.centredY(100, 50, "abc"));
    StdoutCapture out;
    base.setRenderer(nullptr);
    EXPECT_EQ("NULL RENDERER SET\n", out.text());
}

// Bounding box of the pixels brighter than the threshold, in window pixels from the bottom-left.
struct Ink {
    // Starts inside out, so the first bright pixel sets all four edges through min and max. While
    // count is 0 the edges mean nothing, so check any() before using them.
    int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
    int count = 0;
    bool any() const { return count > 0; }
};

// A pixel counts as ink when its strongest channel reaches the threshold, so faint edge pixels are
// dropped. The result is in window coordinates even for a partial region: x0 and y0 are added
// back.
Ink findInk(RenderWindow& window, int x0, int y0, int w, int h, int threshold = 60) {
    std::vector<Rgba> pixels = window.readPixels(x0, y0, w, h);
    Ink ink;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Rows are stored bottom first, w pixels each. In a region 320 wide, the pixel at x 5,
            // y 2 is element 2 * 320 + 5 = 645.
            const Rgba& p = pixels[static_cast<size_t>(y) * w + x];
            if (std::max({p.r, p.g, p.b}) < threshold) continue;
            ink.left = std::min(ink.left, x0 + x);
            ink.right = std::max(ink.right, x0 + x);
            ink.bottom = std::min(ink.bottom, y0 + y);
            ink.top = std::max(ink.top, y0 + y);
            ++ink.count;
        }
    }
    return ink;
}

// The shipped fonts drawn through the real renderer in a real window.
class FontDrawTest : public ::testing::Test {
protected:
    FontDrawTest() : cwd(dir.path()) {}

    // The order matters: the data must be in place and the window open before the font renderer
    // gets its renderer, and init comes last because it asks that renderer for textures. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override {
        copyGameDir(dir.path());
        window.reset(new RenderWindow(320, 240));
        ASSERT_TRUE(window->ok()) << "no window on DISPLAY (run under Xvfb): " << window->error();
        fonts = new ImageFontRenderer();
        window->renderer().setFontRenderer(fonts);
        fonts->setRenderer(&window->renderer());
        ASSERT_TRUE(fonts->init());
    }
    // Closes the window while the working directory and the temporary files are still there.
    void TearDown() override { window.reset(); }

    // Tests draw several times in one window and measure the whole picture, so each drawing begins
    // here. White leaves the glyph texture untinted.
    void beginText() {
        window->begin2DPicture();
        window->renderer().enableTexturing(true);
        window->renderer().colour3ub(255, 255, 255);
    }

    TempDir dir;
    ScopedWorkingDir cwd;
    std::unique_ptr<RenderWindow> window;
    // Created in SetUp and handed to the window's renderer; the fixture never deletes it.
    ImageFontRenderer* fonts = nullptr;
};

// The list order 12, 14, 18, 24 is relied on by index in later tests, and init leaves size 14
// selected. All four fonts answer to the name "vera", including those read from the verabd files.
TEST_F(FontDrawTest, InitLoadsTheFourFontsAndBindsTheirImages) {
    ASSERT_EQ(4u, fonts->fontList().size());
    ASSERT_NE(nullptr, fonts->currentFont());
    EXPECT_EQ("vera", fonts->currentFont()->name);
    EXPECT_EQ(14, fonts->currentFont()->size);
    const int sizes[] = {12, 14, 18, 24};
    const char* images[] = {"data/fonts/vera_12.png", "data/fonts/verabd_14.png", "data/fonts/verabd_18.png",
                            "data/fonts/verabd_24.png"};
    for (int i = 0; i < 4; ++i) {
        Font* font = fonts->fontList()[i];
        EXPECT_EQ(sizes[i], font->size);
        int id = window->renderer().textureId(images[i]);
        ASSERT_GT(id, 0) << images[i];
        EXPECT_EQ(id, font->descriptor('A')->textureId);
    }

    // After a texture reset (level load) init fetches the new ids.
    window->renderer().resetTextures();
    ASSERT_TRUE(fonts->init());
    int id = window->renderer().textureId("data/fonts/verabd_14.png");
    ASSERT_GT(id, 0);
    EXPECT_EQ(id, fonts->fontList()[1]->descriptor('A')->textureId);
}

// Ink lies where the glyph records put it, and the width function matches what is drawn.
TEST_F(FontDrawTest, EachFontDrawsWhereItsMetricsSay) {
    const std::string text = "Hlg AH";
    int previousHeight = 0;
    for (int size : {12, 14, 18, 24}) {
        SCOPED_TRACE(size);
        fonts->selectFont("vera", size);
        Font* font = fonts->currentFont();
        ASSERT_EQ(size, font->size);
        // Highest reach above and lowest reach below the baseline, taken from the glyph records. A
        // glyph 12 high with top 9, for example, drops 12 - 9 = 3 pixels below.
        int maxTop = 0, maxDrop = 0;
        for (char c : text) {
            CharacterDescriptor* g = font->descriptor(c);
            maxTop = std::max(maxTop, g->top);
            maxDrop = std::max(maxDrop, g->height - g->top);
        }
        const float penX = 20.7f, baseline = 100.6f;  // snapped to 20, 100
        beginText();
        fonts->drawText(penX, baseline, text);
        Ink ink = findInk(*window, 0, 0, 320, 240);
        ASSERT_TRUE(ink.any());
        float width = fonts->textWidth(text);
        // Up to two pixels of slack allow for the first letter's own left margin inside its glyph
        // rectangle.
        EXPECT_GE(ink.left, 20);
        EXPECT_LE(ink.left, 22);
        // The last glyph ends inside the width; the width's slack is its spacing and bearing.
        EXPECT_LE(ink.right, 20 + static_cast<int>(width));
        EXPECT_GE(ink.right, 20 + static_cast<int>(width) - 4);
        // The 'g' reaches below the baseline, 'l' and 'H' up to the font's tallest top.
        EXPECT_LE(ink.top, 100 + maxTop);
        EXPECT_GE(ink.top, 100 + maxTop - 2);
        EXPECT_GE(ink.bottom, 100 - maxDrop);
        EXPECT_LE(ink.bottom, 100 - maxDrop + 2);
        // Each size must give strictly taller ink than the one before, which catches a selectFont
        // that keeps drawing the same font.
        int height = ink.top - ink.bottom;
        EXPECT_GT(height, previousHeight);
        previousHeight = height;
    }
}

// "HUH" reads the same from both sides, so unequal margins would come from the centring and not
// from the letters. The window's columns run from 0 to 319, hence the 319; the tolerance of 3
// covers the spacing pixel and side bearings that textWidth includes.
TEST_F(FontDrawTest, CentredTextHasEqualMargins) {
    for (int size : {12, 24}) {
        SCOPED_TRACE(size);
        fonts->selectFont("vera", size);
        const std::string text = "HUH";
        beginText();
        fonts->drawText(fonts->centredX(0, 320, text), 120, text);
        Ink ink = findInk(*window, 0, 0, 320, 240);
        ASSERT_TRUE(ink.any());
        int leftMargin = ink.left;
        int rightMargin = 319 - ink.right;
        EXPECT_NEAR(leftMargin, rightMargin, 3) << ink.left << ".." << ink.right;
    }
}

// Measures one H at scale 1, then two at scale 2, and takes both of the large letters from the
// same picture.
TEST_F(FontDrawTest, ScaleWidensGlyphsButNotTheSpacing) {
    fonts->selectFont("vera", 14);
    CharacterDescriptor* h = fonts->currentFont()->descriptor('H');
    beginText();
    fonts->drawText(10, 100, "H");
    Ink one = findInk(*window, 0, 0, 320, 240);

    fonts->setScale(2.0f);
    beginText();
    fonts->drawText(10, 100, "HH");
    // Reads only as far as the first glyph's scaled width. The second letter starts at least one
    // pixel later, so its ink cannot get into this box.
    Ink first = findInk(*window, 0, 0, 10 + 2 * h->width, 240);
    // Resets the scale but not the picture: the second H is still read from the pixels drawn
    // above.
    fonts->setScale(1.0f);

    int inkWidth = one.right - one.left + 1;
    EXPECT_NEAR(2 * inkWidth, first.right - first.left + 1, 2);
    EXPECT_NEAR(2 * (one.top - one.bottom + 1), first.top - first.bottom + 1, 2);
    // The second H starts one scaled advance plus one unscaled pixel later.
    int step = static_cast<int>(std::max(h->xadvance * 2, h->width * 2.0f) + 1.0f);
    Ink second = findInk(*window, 10 + step, 0, 320 - 10 - step, 240);
    EXPECT_EQ(first.left + step, second.left);
    EXPECT_EQ(first.right + step, second.right);
}

// The shadowed text is full white over a black copy one pixel right and down, whatever
// colour was set before.
TEST_F(FontDrawTest, ShadowTextIsWhiteOverABlackCopy) {
    // The letter "I" is used because its upright stem gives plain edges on which to look for the
    // shadow.
    fonts->selectFont("vera", 24);
    window->begin2DPicture();
    // A black shadow would be lost on a black picture, so the background is made mid grey, about
    // 128 per channel. That lies between the limits used below: under 60 is shadow, over 100 is
    // background. The clear colour then goes back to black.
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    window->renderer().enableTexturing(true);
    // Red is set on purpose: any of it left in the text would be counted as reddish.
    window->renderer().colour3ub(255, 0, 0);
    fonts->drawShadowText(40, 100, "I");

    std::vector<Rgba> pixels = window->readPixels(0, 0, 320, 240);
    int white = 0, dark = 0, reddish = 0;
    for (const Rgba& p : pixels) {
        if (colourNear(p, 255, 255, 255, 3)) ++white;
        if (std::max({p.r, p.g, p.b}) < 60) ++dark;
        if (p.r > p.g + 40) ++reddish;
    }
    EXPECT_GT(white, 20);
    EXPECT_GT(dark, 10);
    EXPECT_EQ(0, reddish);
    // Across the stem's middle row: full white, then within a pixel or two the dark shadow.
    Ink stem = findInk(*window, 0, 0, 320, 240, 250);
    ASSERT_TRUE(stem.any());
    int midY = (stem.top + stem.bottom) / 2;
    int lastWhite = -1;
    for (int x = stem.left; x <= stem.right; ++x) {
        if (colourNear(window->pixel(x, midY), 255, 255, 255, 3)) lastWhite = x;
    }
    ASSERT_GE(lastWhite, 0);
    bool shadowRight = false;
    // Testing the red channel alone is enough, because white, grey and black have equal channels.
    for (int x = lastWhite + 1; x <= lastWhite + 2; ++x) shadowRight |= window->pixel(x, midY).r < 60;
    EXPECT_TRUE(shadowRight);
    // And one row below the stem, under the white.
    EXPECT_LT(window->pixel(lastWhite, stem.bottom - 1).r, 60) << describe(window->pixel(lastWhite, stem.bottom - 1));
    // Nothing dark above or left of the text: the copy is offset right and down only.
    EXPECT_GT(window->pixel(stem.left - 1, midY).r, 100);
    EXPECT_GT(window->pixel(lastWhite, stem.top + 1).r, 100);
}

// The renderer remembers which characters it has reported, so text drawn every frame does not
// flood the output.
TEST_F(FontDrawTest, AMissingGlyphIsReportedOncePerCharacter) {
    fonts->selectFont("vera", 18);
    beginText();
    fonts->drawText(10, 100, "AB");
    Ink plain = findInk(*window, 0, 0, 320, 240);

    StdoutCapture out;
    Ink withMissing;
    // Five frames with the same bad byte must print one line in all; the capture spans the whole
    // loop.
    for (int frame = 0; frame < 5; ++frame) {
        beginText();
        fonts->drawText(10, 100, "A\xe9" "B");
        withMissing = findInk(*window, 0, 0, 320, 240);
    }
    EXPECT_EQ("NULL CHARACTER DESCRIPTOR\n", out.text());
    // The rest is drawn and the pen did not move for the missing byte.
    EXPECT_EQ(plain.left, withMissing.left);
    EXPECT_EQ(plain.right, withMissing.right);
    EXPECT_EQ(plain.count, withMissing.count);

    StdoutCapture second;
    beginText();
    // 0xe9 was reported above and stays silent, while 0xf1 is new and occurs twice, so exactly one
    // more line is expected.
    fonts->drawText(10, 100, "\xf1\xe9\xf1");
    EXPECT_EQ("NULL CHARACTER DESCRIPTOR\n", second.text());
}

// A missing picture is not a failure of init: the font keeps its metrics and its glyphs get the
// fallback texture. A missing descriptor file, tested further down, does make init return false.
TEST_F(FontDrawTest, AMissingFontImageDrawsWithTheFallback) {
    // The relative path hits the temporary copy of the game data, not the shipped file.
    std::remove("data/fonts/verabd_14.png");
    // As at a level load: the cache is emptied before the fonts are set up again.
    window->renderer().resetTextures();
    StdoutCapture out;
    ASSERT_TRUE(fonts->init());
    // Many glyphs share this picture, yet the failure is printed once.
    EXPECT_EQ(1, occurrences(out.text(), "FAILED to load texture: data/fonts/verabd_14.png\n"));
    int fallback = window->renderer().textureId("data/images/fallback.png");
    ASSERT_GT(fallback, 0);
    EXPECT_EQ(fallback, fonts->fontList()[1]->descriptor('A')->textureId);
    EXPECT_GT(fonts->fontList()[0]->descriptor('A')->textureId, 0);
    EXPECT_NE(fallback, fonts->fontList()[0]->descriptor('A')->textureId);
}

// A glyph on an image that the index leaves out got texture 0 and drew as a solid block.
TEST_F(FontDrawTest, AnImageLeftOutOfTheIndexIsReportedAndStillUsed) {
    std::string xml = readFile("data/fonts/verabd_18.xml");
    const std::string entry = "<image filename=\"verabd_18.png\" />";
    // Makes sure the entry is really there; otherwise nothing would be removed and the test would
    // prove nothing.
    ASSERT_NE(std::string::npos, xml.find(entry));
    xml.replace(xml.find(entry), entry.size(), "");
    writeFile("data/fonts/verabd_18.xml", xml);

    // Reference picture, drawn with the fonts SetUp loaded before the descriptor was edited. The
    // edit takes effect only at the next init.
    fonts->selectFont("vera", 18);
    beginText();
    fonts->drawText(10, 100, "HUD");
    const Ink shipped = findInk(*window, 0, 0, 320, 240);

    window->renderer().resetTextures();
    StdoutCapture out;
    ASSERT_TRUE(fonts->init());
    EXPECT_EQ(1, occurrences(out.text(), "data/fonts/verabd_18.xml: glyph 0 is on \"verabd_18.png\", which "
                                         "<imageindex> does not list; using it anyway\n"))
        << out.text();
    EXPECT_EQ(1, occurrences(out.text(), "which <imageindex> does not list")) << "once per image: " << out.text();
    // A valid id alone could still be the wrong picture, so the ink is compared with the reference
    // as well.
    EXPECT_GT(fonts->fontList()[2]->descriptor('H')->textureId, 0);

    // Needed again because init goes back to size 14.
    fonts->selectFont("vera", 18);
    beginText();
    fonts->drawText(10, 100, "HUD");
    const Ink drawn = findInk(*window, 0, 0, 320, 240);
    EXPECT_EQ(shipped.left, drawn.left);
    EXPECT_EQ(shipped.right, drawn.right);
    EXPECT_EQ(shipped.count, drawn.count) << "the letters, not solid blocks";
}

// One bad font must not take the rest with it: init reports failure but goes on loading. Finding
// three fonts, not the earlier four, also shows that init starts its list afresh.
TEST_F(FontDrawTest, AMissingFontFileFailsInitButKeepsTheOthers) {
    std::remove("data/fonts/verabd_18.xml");
    StdoutCapture out;
    EXPECT_FALSE(fonts->init());
    EXPECT_NE(std::string::npos, out.text().find("Could not load font file 'data/fonts/verabd_18.xml'\n"));
    ASSERT_EQ(3u, fonts->fontList().size());
    ASSERT_NE(nullptr, fonts->currentFont());
    EXPECT_EQ(14, fonts->currentFont()->size);
    // What did load still draws.
    EXPECT_GT(fonts->currentFont()->descriptor('A')->textureId, 0);
    beginText();
    fonts->drawText(10, 100, "Still here");
    EXPECT_TRUE(findInk(*window, 0, 0, 320, 240).any());
}

// All four sizes and a textured quad in one picture, saved for a look by eye. Set
// BX_SCREENSHOT_DIR to keep it; otherwise it goes to the test's temporary directory.
TEST_F(FontDrawTest, ScreenshotOfAllSizesAndATexturedQuad) {
    beginText();
    Renderer& r = window->renderer();
    int y = 210;
    for (int size : {12, 14, 18, 24}) {
        fonts->selectFont("vera", size);
        r.colour3ub(255, 255, 255);
        fonts->drawText(10, static_cast<float>(y), "vera " + std::to_string(size) + ": Quick fox 09!");
        // Steps down by the size just drawn plus 14, which puts the baselines at 210, 184, 156 and
        // 124.
        y -= size + 14;
    }
    // A grey strip so the black shadow shows.
    r.enableTexturing(false);
    r.colour3ub(110, 110, 110);
    glBegin(GL_QUADS);
    glVertex3f(0, 38, 0);
    glVertex3f(320, 38, 0);
    glVertex3f(320, 8, 0);
    glVertex3f(0, 8, 0);
    glEnd();
    r.enableTexturing(true);
    fonts->selectFont("vera", 14);
    fonts->drawShadowText(fonts->centredX(0, 320, "Centred shadow text"), 18, "Centred shadow text");
    r.enableBlend(false);
    r.colour3ub(255, 255, 255);
    r.drawImage(240, 110, 0, 64, 64, "data/images/crosshair1.png", false, true);
    r.enableBlend(false);
    r.bindTexture("data/images/fallback.png", false);
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_QUADS);
    // Texture t = 1 goes to the upper edge (y 110) and t = 0 to the lower one (y 46), on a 64 by
    // 64 square.
    glTexCoord2f(0, 1);
    glVertex3f(170, 110, 0);
    glTexCoord2f(1, 1);
    glVertex3f(234, 110, 0);
    glTexCoord2f(1, 0);
    glVertex3f(234, 46, 0);
    glTexCoord2f(0, 0);
    glVertex3f(170, 46, 0);
    glEnd();

    // Only the band from y 190 to 239, around the first line of text, is checked by the program;
    // the rest of the picture is for the eye.
    EXPECT_TRUE(findInk(*window, 0, 190, 320, 50).any());
    const char* keep = std::getenv("BX_SCREENSHOT_DIR");
    std::string path = keep ? std::string(keep) + "/fonts_and_quad.png" : dir.file("fonts_and_quad.png");
    ASSERT_TRUE(window->saveScreenshot(path));
    EXPECT_TRUE(fileExists(path));
}

}  // namespace
