/*
 * Writes small pictures to disk, binds them through the texture manager in a real GL context and
 * checks what is cached, uploaded, reported and freed. The helpers build pixels in memory and save
 * them with DevIL; the tests then judge a bind by the manager's queries, by GL state, by captured
 * standard output or by pixels read back from the window. A path that cannot be used binds the
 * fallback picture, so tests compare ids with the fallback's to recognise a failure. Paths are
 * relative, which works because the fixture moves into a temporary directory first.
 */
#include <GL/gl.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "presentation/render/Renderer.h"
#include "presentation/render/TextureManager.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

namespace {

// Has no alpha: saveSolid writes 255 there. Grey layouts take r alone and ignore g and b.
struct Colour3 {
    unsigned char r, g, b;
};

// Writes an image through DevIL in the given layout. channel(x, y, c) gives channel c of the
// pixel with y = 0 the picture's top row; 16-bit types get the byte value in both halves.
bool saveImage(const std::string& path, int w, int h, int channels, ILenum format, ILenum type,
               const std::function<unsigned char(int x, int y, int c)>& channel) {
    // Any type other than IL_UNSIGNED_SHORT is treated as one byte per channel, so a wider type
    // would get too small a buffer.
    int bytesPerChannel = type == IL_UNSIGNED_SHORT ? 2 : 1;
    std::vector<unsigned char> data(static_cast<size_t>(w) * h * channels * bytesPerChannel);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < channels; ++c) {
                unsigned char v = channel(x, y, c);
                // Rows are packed without padding. With w = 8 and three channels, channel 1 of
                // pixel (2, 1) is at (8 + 2) * 3 + 1 = 31, or at bytes 62 and 63 with 16-bit
                // channels.
                size_t at = ((static_cast<size_t>(y) * w + x) * channels + c) * bytesPerChannel;
                // The same byte in both halves scales 8 bits to 16 exactly (200 becomes 200 * 257
                // = 51400) and makes the byte order irrelevant.
                for (int b = 0; b < bytesPerChannel; ++b) data[at + b] = v;
            }
        }
    }
    ILuint image = 0;
    ilGenImages(1, &image);
    // DevIL calls work on the bound image, so this has to come before the pixels are handed over.
    ilBindImage(image);
    bool ok = ilTexImage(w, h, 1, static_cast<ILubyte>(channels), format, type, data.data()) == IL_TRUE;
    // The rows above are top row first.
    ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
    // DevIL refuses to save over an existing file unless this is enabled.
    ilEnable(IL_FILE_OVERWRITE);
    // The extension of the path picks the file format. After a failed ilTexImage nothing is saved,
    // and the caller gets false.
    ok = ok && ilSave(ilTypeFromExt(const_cast<char*>(path.c_str())), const_cast<char*>(path.c_str())) == IL_TRUE;
    ilDeleteImages(1, &image);
    // DevIL keeps its errors in one global queue. It is emptied here so that an error from saving
    // is not taken for one from a later load.
    while (ilGetError() != IL_NO_ERROR) {
    }
    return ok;
}

// A picture of one colour; alpha 255 where the layout has alpha.
bool saveSolid(const std::string& path, int w, int h, int channels, ILenum format, Colour3 colour,
               ILenum type = IL_UNSIGNED_BYTE) {
    return saveImage(path, w, h, channels, format, type, [&](int, int, int c) -> unsigned char {
        // Channel 0 is the grey value; channel 1, where there is one, is alpha.
        if (format == IL_LUMINANCE || format == IL_LUMINANCE_ALPHA) return c == 0 ? colour.r : 255;
        if (c == 3) return 255;
        const unsigned char rgb[3] = {colour.r, colour.g, colour.b};
        // Alpha has already returned, so c is at most 2 here. For {200, 40, 90} channel 0 is 200
        // in an RGB layout and 90 in a BGR one.
        return format == IL_BGR || format == IL_BGRA ? rgb[2 - c] : rgb[c];
    });
}

// Asks GL itself, so a test can tell an id that was merely returned from one that is really bound.
// The result is 0 when no texture is bound.
int boundTexture() {
    GLint id = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &id);
    return id;
}

// A run directory with the shipped fallback picture and a real window; every texture
// manager under test lives inside the test body, so its GL names die with the context.
class TextureManagerTest : public ::testing::Test {
protected:
    TextureManagerTest() : cwd(dir.path()) {}

    void SetUp() override {
        const std::string shipped = std::string(BX_GAME_DIR) + "/data/images/fallback.png";
        // This also creates data/images, the directory into which the tests save their own
        // pictures.
        writeFile(dir.file("data/images/fallback.png"), readFile(shipped));
        window.reset(new RenderWindow(64, 64));
        ASSERT_TRUE(window->ok()) << "no window on DISPLAY (run under Xvfb): " << window->error();
    }
    void TearDown() override { window.reset(); }

    // Covers the whole 64 x 64 window with the texture bound now, untinted and unblended.
    void drawFullWindowQuad() {
        window->begin2DPicture();
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glColor4ub(255, 255, 255, 255);
        // t grows with y, from 0 at y = 0 to 1 at y = 64, and s grows with x, so the whole picture
        // appears exactly once.
        glBegin(GL_QUADS);
        glTexCoord2f(0, 1);
        glVertex3f(0, 64, 0);
        glTexCoord2f(1, 1);
        glVertex3f(64, 64, 0);
        glTexCoord2f(1, 0);
        glVertex3f(64, 0, 0);
        glTexCoord2f(0, 0);
        glVertex3f(0, 0, 0);
        glEnd();
    }

    // cwd is built from dir.path(), so dir has to be declared before it. Destruction runs the
    // other way round, and cwd is gone before the directory is.
    TempDir dir;
    ScopedWorkingDir cwd;
    std::unique_ptr<RenderWindow> window;
};

TEST_F(TextureManagerTest, BindingAPathTwiceReadsTheFileOnce) {
    ASSERT_TRUE(saveSolid("data/images/a.png", 16, 8, 4, IL_RGBA, {10, 20, 30}));
    TextureManager textures;
    int first = textures.bind("data/images/a.png", false);
    ASSERT_GT(first, 0);
    EXPECT_EQ(first, boundTexture());
    // The file is gone, so a second read would fail and print.
    std::remove("data/images/a.png");
    StdoutCapture out;
    // The clamp flag differs from the first call, yet the path alone is the key and the same
    // texture comes back.
    EXPECT_EQ(first, textures.bind("data/images/a.png", true));
    EXPECT_EQ("", out.text());
    EXPECT_EQ(1u, textures.size());
    EXPECT_EQ(first, textures.id("data/images/a.png"));
    EXPECT_EQ(16, textures.width("data/images/a.png"));
    EXPECT_EQ(8, textures.height("data/images/a.png"));
    // Keys are compared byte by byte.
    EXPECT_EQ(nullptr, textures.find("data/images/A.png"));
}

TEST_F(TextureManagerTest, QueriesNeverLoad) {
    ASSERT_TRUE(saveSolid("data/images/b.png", 8, 8, 4, IL_RGBA, {1, 2, 3}));
    TextureManager textures;
    // The file exists, so -1 means "not loaded" and not "missing".
    EXPECT_EQ(-1, textures.width("data/images/b.png"));
    EXPECT_EQ(-1, textures.height("data/images/b.png"));
    EXPECT_EQ(-1, textures.id("data/images/b.png"));
    EXPECT_EQ(nullptr, textures.find("data/images/b.png"));
    EXPECT_EQ(0u, textures.size());
}

// One file layout and the depth the manager should record for it. Targa rows use the BGR formats
// and PNG rows the RGB ones.
struct DepthCase {
    const char* file;
    int channels;
    ILenum format;
    ILenum type;
    int expectedBpp;  // 0: not usable, the fallback is bound
};

// Through the bind, read back the drawn colour so that a red/blue swap shows as well.
TEST_F(TextureManagerTest, DepthsOfPngAndTgaFiles) {
    const DepthCase cases[] = {
        {"grey8.png", 1, IL_LUMINANCE, IL_UNSIGNED_BYTE, 0},
        {"greyalpha16.png", 2, IL_LUMINANCE_ALPHA, IL_UNSIGNED_BYTE, 0},
        {"rgb24.png", 3, IL_RGB, IL_UNSIGNED_BYTE, 24},
        {"rgba32.png", 4, IL_RGBA, IL_UNSIGNED_BYTE, 32},
        {"rgb48.png", 3, IL_RGB, IL_UNSIGNED_SHORT, 0},
        {"grey8.tga", 1, IL_LUMINANCE, IL_UNSIGNED_BYTE, 0},
        {"rgb24.tga", 3, IL_BGR, IL_UNSIGNED_BYTE, 24},
        {"rgba32.tga", 4, IL_BGRA, IL_UNSIGNED_BYTE, 32},
    };
    // All three values differ, so any exchange of channels changes the drawn colour.
    const Colour3 colour = {200, 40, 90};
    TextureManager textures;
    // Loaded ahead of the cases, so its id is known for comparison and its loading is no part of a
    // case's captured output.
    int fallbackId = textures.bindFallback();
    ASSERT_GT(fallbackId, 0);

    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = std::string("data/images/") + c.file;
        ASSERT_TRUE(saveSolid(path, 8, 8, c.channels, c.format, colour, c.type));
        StdoutCapture out;
        int id = textures.bind(path, false);
        std::string printed = out.text();
        if (c.expectedBpp == 0) {
            EXPECT_EQ(fallbackId, id);
            EXPECT_EQ(fallbackId, boundTexture());
            // The message gives the depth of the whole pixel: the 48-bit PNG has 3 * 16 = 48 bits,
            // grey with alpha 2 * 8 = 16.
            const int bits = c.channels * (c.type == IL_UNSIGNED_SHORT ? 16 : 8);
            EXPECT_EQ("FAILED to load texture: " + path + "\n    (" + std::to_string(bits) +
                          " bits per pixel: only 24-bit RGB and 32-bit RGBA images are drawn)\n",
                      printed);
            // A rejected picture leaves no entry under its own path, even though the bind returned
            // a usable id.
            EXPECT_EQ(nullptr, textures.find(path));
            continue;
        }
        EXPECT_EQ("", printed);
        ASSERT_NE(nullptr, textures.find(path));
        EXPECT_EQ(c.expectedBpp, textures.find(path)->bitsPerPixel);
        // bitsPerPixel is the manager's own record; the internal format shows what GL was really
        // given.
        GLint internal = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
        EXPECT_EQ(c.expectedBpp == 24 ? GL_RGB : GL_RGBA, internal);
        // Draws with the texture left bound by bind() above; the queries in between do not change
        // the binding.
        drawFullWindowQuad();
        Rgba drawn = window->pixel(32, 32);
        EXPECT_TRUE(colourNear(drawn, colour.r, colour.g, colour.b)) << describe(drawn);
    }
}

// Rows of 24-bit images whose width is not a multiple of four are not padded in memory, and
// sides that are not powers of two are scaled to the nearer power of two without losing a row.
TEST_F(TextureManagerTest, OddSized24BitImagesKeepTheirRows) {
    const Colour3 bands[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    struct Size {
        int width, height, texWidth, texHeight;
    };
    // At three bytes per pixel a width of 5 gives rows of 15 bytes, and code that rounds rows up
    // to four would read 16 and drift one byte further with each row. Widths 6, 7 and 33 give 18,
    // 21 and 99 bytes; 8 needs no padding and is the plain case. For the scaled side, 5 goes to 4,
    // 33 to 32 and 20 to 16, while 6, halfway between 4 and 8, goes up to 8.
    const Size sizes[] = {{8, 8, 8, 8}, {5, 8, 4, 8}, {6, 8, 8, 8}, {7, 8, 8, 8}, {33, 8, 32, 8}, {6, 20, 8, 16}};
    TextureManager textures;
    for (const Size& size : sizes) {
        for (const char* ext : {".png", ".tga"}) {
            std::string path =
                "data/images/bands" + std::to_string(size.width) + "x" + std::to_string(size.height) + ext;
            SCOPED_TRACE(path);
            bool tga = std::string(ext) == ".tga";
            // Four bands of equal height, red at the top.
            int rowsPerBand = size.height / 4;
            ASSERT_TRUE(saveImage(path, size.width, size.height, 3, tga ? IL_BGR : IL_RGB, IL_UNSIGNED_BYTE,
                                  [&](int, int y, int c) -> unsigned char {
                                      // The heights used divide by four, which keeps the index
                                      // within the bands: with height 20 a band has 5 rows and the
                                      // last row gives 19 / 5 = 3.
                                      const Colour3& b = bands[y / rowsPerBand];
                                      const unsigned char rgb[3] = {b.r, b.g, b.b};
                                      return tga ? rgb[2 - c] : rgb[c];
                                  }));
            // Bound with clamp, so that filtering at the top edge does not mix the red band with
            // the white one at the bottom.
            ASSERT_GT(textures.bind(path, true), 0);
            ASSERT_EQ(24, textures.find(path)->bitsPerPixel);
            // The manager reports the size of the file, while GL below reports the scaled size.
            EXPECT_EQ(size.width, textures.width(path));
            GLint texWidth = 0, texHeight = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &texWidth);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &texHeight);
            EXPECT_EQ(size.texWidth, texWidth);
            EXPECT_EQ(size.texHeight, texHeight);
            drawFullWindowQuad();
            for (int band = 0; band < 4; ++band) {
                // Well inside each band, clear of the filtering across band edges.
                int y = 64 - 8 - band * 16;
                // Both sides and the middle are sampled, since a shifted row need not show at
                // every x.
                for (int x : {2, 32, 61}) {
                    // The bands are read at y = 60, 40, 24 and 8. Each strip is 16 pixels high
                    // with red uppermost; red is read 4 pixels above its centre, further from the
                    // green band.
                    Rgba p = window->pixel(x, y + (band == 0 ? 4 : 0));
                    EXPECT_TRUE(colourNear(p, bands[band].r, bands[band].g, bands[band].b, 6))
                        << "band " << band << " at x " << x << ": " << describe(p);
                }
            }
        }
    }
}

TEST_F(TextureManagerTest, AFailedPathIsReportedOnceUntilReleased) {
    TextureManager textures;
    int fallbackId = textures.bindFallback();
    ASSERT_GT(fallbackId, 0);
    const std::string path = "data/images/missing.png";
    {
        StdoutCapture out;
        // Every bind of the failed path still returns the fallback, but only the first prints.
        for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(fallbackId, textures.bind(path, false));
        EXPECT_EQ("FAILED to load texture: data/images/missing.png\n", out.text());
    }
    EXPECT_TRUE(textures.hasFailed(path));
    EXPECT_EQ(nullptr, textures.load(path, false));
    // The one entry is the fallback; the failed path is remembered apart from the loaded textures.
    EXPECT_EQ(1u, textures.size());

    // The save-game code releases a thumbnail path before it writes the new picture.
    ASSERT_TRUE(saveSolid(path, 4, 4, 4, IL_RGBA, {9, 9, 9}));
    // The file is there by now, but the remembered failure wins and the disk is not tried again
    // until release() forgets the path.
    EXPECT_EQ(fallbackId, textures.bind(path, false));
    textures.release(path);
    int loaded = textures.bind(path, false);
    EXPECT_GT(loaded, 0);
    EXPECT_NE(fallbackId, loaded);

    // A reset (level load, mode change) gives a failing path one more report.
    std::remove("data/images/other.png");
    {
        StdoutCapture out;
        textures.bind("data/images/other.png", false);
        textures.releaseAll();
        textures.bind("data/images/other.png", false);
        textures.bind("data/images/other.png", false);
        // The first bind reports, releaseAll() forgets the failure, the second bind reports again
        // and the third is silent.
        EXPECT_EQ(2, occurrences(out.text(), "FAILED to load texture: data/images/other.png\n"));
    }
}

// A picture that is there but cannot be read says so; a missing one needs no more than its name.
// A PNG cut short (a save-game thumbnail written to a full disk) hung the game inside DevIL.
TEST_F(TextureManagerTest, AFileThatIsThereButUnreadableSaysWhy) {
    ASSERT_TRUE(saveSolid("data/images/whole.png", 16, 16, 3, IL_RGB, {10, 20, 30}));
    const std::string whole = readFile("data/images/whole.png");
    // The PNG signature and header chunk take 8 + 25 = 33 bytes, so the cut at 20 falls inside the
    // header. A chunk's four length bytes stand before its type, which is why the cut at "IDAT"
    // goes back by 4 to end exactly between two chunks.
    ASSERT_GT(whole.size(), 40u);
    struct Case {
        const char* path;
        std::string bytes;  // empty: no file at all
        bool reason;
    };
    const Case cases[] = {
        // Cut in the header, in the middle, and between whole chunks before the picture data.
        {"data/images/cuthead.png", whole.substr(0, 20), true},
        {"data/images/cut.png", whole.substr(0, whole.size() / 2), true},
        {"data/images/cutchunks.png", whole.substr(0, whole.find("IDAT") - 4), true},
        {"data/images/notes.png", "these are my level notes, not a picture\n", true},
        {"data/images/empty.png", std::string(), true},
        {"data/images/gone.png", std::string(), false},
    };
    // One manager serves all the cases. That works because each case has its own path, so no
    // remembered failure hides a later report.
    TextureManager textures;
    const int fallbackId = textures.bindFallback();
    ASSERT_GT(fallbackId, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The flag also decides whether a file is written. "empty.png" exists with no bytes and
        // gets the second line of the report; "gone.png" is never created and gets its name only.
        if (c.reason) writeFile(c.path, c.bytes);
        StdoutCapture out;
        EXPECT_EQ(fallbackId, textures.bind(c.path, false));
        const std::string expected = std::string("FAILED to load texture: ") + c.path + "\n" +
                                     (c.reason ? "    (the file is damaged or not an image this game reads)\n" : "");
        EXPECT_EQ(expected, out.text());
    }

    // A Targa file, raw or run-length, cut in its header or its pixels: DevIL filled in the rest.
    ASSERT_TRUE(saveSolid("data/images/whole.tga", 16, 16, 3, IL_BGR, {10, 20, 30}));
    const std::string wholeTga = readFile("data/images/whole.tga");
    // An 18-byte header and 16 * 16 * 3 = 768 bytes of pixels. More is allowed, since the cuts
    // below count from the start of the file.
    ASSERT_GE(wholeTga.size(), 18u + 16 * 16 * 3);
    // The same picture in run-length packets: sixteen runs of sixteen pixels.
    std::string rle("\0\0\x0a\0\0\0\0\0\0\0\0\0\x10\0\x10\0\x18\x20", 18);
    // Each run takes four bytes, so the complete file has 18 + 16 * 4 = 82.
    for (int run = 0; run < 16; ++run) rle += std::string("\x8f\x1e\x14\x0a", 4);
    // The raw cuts leave half the pixels (18 + 384 bytes) and all but the last row of 48 bytes.
    // The run-length cuts drop the whole last packet (4 bytes) or split it in the middle (2
    // bytes).
    const Case tgaCases[] = {
        {"data/images/cuthead.tga", wholeTga.substr(0, 10), true},
        {"data/images/cut.tga", wholeTga.substr(0, 18 + 16 * 16 * 3 / 2), true},
        {"data/images/cutlastrow.tga", wholeTga.substr(0, 18 + 16 * 15 * 3), true},
        {"data/images/cutrle.tga", rle.substr(0, rle.size() - 4), true},
        {"data/images/cutrlepacket.tga", rle.substr(0, rle.size() - 2), true},
    };
    for (const Case& c : tgaCases) {
        SCOPED_TRACE(c.path);
        writeFile(c.path, c.bytes);
        StdoutCapture out;
        EXPECT_EQ(fallbackId, textures.bind(c.path, false));
        EXPECT_EQ(std::string("FAILED to load texture: ") + c.path +
                      "\n    (the file is damaged or not an image this game reads)\n",
                  out.text());
    }
    writeFile("data/images/wholerle.tga", rle);
    // The counterpart to the cuts: both complete files have to load without a message and show the
    // right colour, so the check for damage must not reject good files.
    for (const char* path : {"data/images/wholerle.tga", "data/images/whole.tga"}) {
        SCOPED_TRACE(path);
        StdoutCapture out;
        EXPECT_NE(fallbackId, textures.bind(path, false));
        EXPECT_EQ("", out.text());
        drawFullWindowQuad();
        EXPECT_TRUE(colourNear(window->pixel(32, 32), 10, 20, 30)) << describe(window->pixel(32, 32));
    }

    // Without only its end chunk the picture is all there, and DevIL draws it.
    writeFile("data/images/noend.png", whole.substr(0, whole.size() - 12));
    // The end chunk carries no data, so its length, type and checksum make up the 12 bytes cut
    // off.
    StdoutCapture out;
    EXPECT_NE(fallbackId, textures.bind("data/images/noend.png", false));
    EXPECT_EQ("", out.text());
}

// Checked for leaks by the sanitizer build as well.
TEST_F(TextureManagerTest, AnUnsupportedDepthIsNotRetried) {
    ASSERT_TRUE(saveSolid("data/images/grey.png", 4, 4, 1, IL_LUMINANCE, {50, 50, 50}));
    TextureManager textures;
    StdoutCapture out;
    // The file can be read each time and fails only by its depth; that failure has to be
    // remembered like a missing file.
    for (int frame = 0; frame < 3; ++frame) textures.bind("data/images/grey.png", false);
    EXPECT_EQ(1, occurrences(out.text(), "FAILED to load texture: data/images/grey.png"));
    // Only the fallback, loaded by the first failed bind, is counted.
    EXPECT_EQ(1u, textures.size());
    EXPECT_TRUE(textures.hasFailed("data/images/grey.png"));
}

TEST_F(TextureManagerTest, WithoutTheFallbackNothingIsBound) {
    std::remove("data/images/fallback.png");
    ASSERT_TRUE(saveSolid("data/images/c.png", 4, 4, 4, IL_RGBA, {1, 1, 1}));
    TextureManager textures;
    // A good texture is bound first, so that the test can see whether the failed binds disturb it.
    int previous = textures.bind("data/images/c.png", false);
    ASSERT_GT(previous, 0);
    StdoutCapture out;
    EXPECT_EQ(-1, textures.bind("data/images/nothere.png", false));
    // Adds no output for either path: the failure of the fallback is remembered too, and
    // bindFallback() below stays silent as well.
    EXPECT_EQ(-1, textures.bind("data/images/nothere.png", false));
    EXPECT_EQ(-1, textures.bindFallback());
    EXPECT_EQ(previous, boundTexture());
    // The requested path is reported before the fallback, which is tried only once that path has
    // failed.
    EXPECT_EQ("FAILED to load texture: data/images/nothere.png\n"
              "FAILED to load texture: data/images/fallback.png\n",
              out.text());
}

TEST_F(TextureManagerTest, ClampIsFixedByTheFirstLoad) {
    ASSERT_TRUE(saveSolid("data/images/edge.png", 4, 4, 4, IL_RGBA, {1, 1, 1}));
    ASSERT_TRUE(saveSolid("data/images/tile.png", 4, 4, 4, IL_RGBA, {1, 1, 1}));
    TextureManager textures;
    auto wrapOf = [&](const std::string& path, bool clamp) {
        // The queries below read the texture bound at that moment, so the bind has to come first.
        textures.bind(path, clamp);
        GLint s = 0, t = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
        EXPECT_EQ(s, t);
        return s;
    };
    // Each file is bound with one flag and then with the other. The first flag stays in force in
    // both orders, so a caller cannot change the wrapping of a texture that is already loaded.
    EXPECT_EQ(GL_CLAMP_TO_EDGE, wrapOf("data/images/edge.png", true));
    EXPECT_EQ(GL_CLAMP_TO_EDGE, wrapOf("data/images/edge.png", false));
    EXPECT_EQ(GL_REPEAT, wrapOf("data/images/tile.png", false));
    EXPECT_EQ(GL_REPEAT, wrapOf("data/images/tile.png", true));
}

TEST_F(TextureManagerTest, DumpListsTexturesInPathOrder) {
    ASSERT_TRUE(saveSolid("data/images/z.png", 32, 16, 4, IL_RGBA, {1, 1, 1}));
    // Written only for its side effect: it creates data/particles, where the next picture is
    // saved.
    writeFile(dir.file("data/particles/keep"), "");
    ASSERT_TRUE(saveSolid("data/particles/a.tga", 12, 6, 3, IL_BGR, {1, 1, 1}));
    TextureManager textures;
    int z = textures.bind("data/images/z.png", false);
    int a = textures.bind("data/particles/a.tga", false);
    std::ostringstream out;
    textures.dump(out);
    // The whole path decides the order: "data/images/z.png" comes before "data/particles/a.tga"
    // although its file name sorts later. The sizes are those of the files, 12 by 6 here, not
    // powers of two.
    EXPECT_EQ("data/images/z.png : w,h: 32,16 : bpp: 32 : glID: " + std::to_string(z) + "\n" +
                  "data/particles/a.tga : w,h: 12,6 : bpp: 24 : glID: " + std::to_string(a) + "\n",
              out.str());
    // The index is the position in the dump, counted from 0, and not the GL id.
    EXPECT_EQ(0, textures.indexOfId(z));
    EXPECT_EQ(1, textures.indexOfId(a));
    // The sum is larger than either id, so it belongs to no loaded texture and the answer is -1.
    EXPECT_EQ(-1, textures.indexOfId(a + z + 100));
    EXPECT_EQ(7, textures.identity(7));
    EXPECT_EQ(a, textures.bindId(a));
    EXPECT_EQ(a, boundTexture());

    textures.releaseAll();
    std::ostringstream empty;
    textures.dump(empty);
    // With nothing loaded the dump writes no text at all, not even a heading.
    EXPECT_EQ("", empty.str());
}

TEST_F(TextureManagerTest, ReleaseDeletesGlNames) {
    ASSERT_TRUE(saveSolid("data/images/d.png", 4, 4, 4, IL_RGBA, {1, 1, 1}));
    ASSERT_TRUE(saveSolid("data/images/e.png", 4, 4, 4, IL_RGBA, {1, 1, 1}));
    // Declared outside the block, because the names are checked again after the manager is gone.
    GLuint d = 0, e = 0, f = 0;
    {
        TextureManager textures;
        d = textures.bind("data/images/d.png", false);
        e = textures.bind("data/images/e.png", false);
        f = textures.bindFallback();
        textures.release("data/images/d.png");
        // release() deletes the GL texture at once and leaves the others alone; "e.png" and the
        // fallback make up the size of 2.
        EXPECT_FALSE(glIsTexture(d));
        EXPECT_TRUE(glIsTexture(e));
        EXPECT_EQ(-1, textures.id("data/images/d.png"));
        EXPECT_EQ(2u, textures.size());
        // Releasing a path that was never loaded changes nothing.
        textures.release("data/images/never.png");
        EXPECT_EQ(2u, textures.size());
    }
    // The manager's destructor deletes what was still loaded. The window lives until TearDown, so
    // there is still a context to ask.
    EXPECT_FALSE(glIsTexture(e));
    EXPECT_FALSE(glIsTexture(f));
}

// The renderer's texture slots hand through to its manager; the dump ends with the blur texture.
TEST_F(TextureManagerTest, RendererDumpAndReset) {
    ASSERT_TRUE(saveSolid("data/images/r.png", 4, 4, 4, IL_RGBA, {1, 1, 1}));
    Renderer& renderer = window->renderer();
    renderer.bindTexture("data/images/r.png", true);
    int id = renderer.textureId("data/images/r.png");
    EXPECT_GT(id, 0);
    std::ostringstream out;
    renderer.dumpTextures(out);
    std::string text = out.str();
    // Position 0 means that the list of textures starts the dump, with no heading before it.
    EXPECT_EQ(0u, text.find("data/images/r.png : w,h: 4,4 : bpp: 32 : glID: " + std::to_string(id) + "\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("\nBlur Texture ID: ")) << text;

    // Forgets the loaded pictures, while the line for the blur texture is still printed; with no
    // list before it, that line then starts the dump.
    renderer.resetTextures();
    EXPECT_EQ(-1, renderer.textureId("data/images/r.png"));
    std::ostringstream after;
    renderer.dumpTextures(after);
    EXPECT_EQ(0u, after.str().find("Blur Texture ID: ")) << after.str();
}

}  // namespace
