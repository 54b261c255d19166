// Drawing operations of the real Renderer, checked by reading back the picture in 2-D mode
// (window pixels from the bottom-left), or by recording the calls they make.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/console/GameVar.h"
#include "core/util/Quad.h"
#include "core/util/RGBAColour.h"
#include "core/util/Vertex.h"
#include "core/world/Body.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/ImageFontRenderer.h"
#include "presentation/render/Renderer.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

namespace {

// The alpha of these colours matters for the images written in SetUp; expectPixel compares only
// red, green and blue.
const Rgba red{255, 0, 0, 255};
const Rgba green{0, 255, 0, 255};
const Rgba blue{0, 0, 255, 255};
const Rgba white{255, 255, 255, 255};

// Counts the texture look-ups and keeps the beams the renderer draws.
class RecordingRenderer : public Renderer {
public:
    // The arguments of one drawBeam call in their order, so a call can be stored by plain
    // aggregate initialisation.
    struct Beam {
        Vector a, b;
        float z, halfWidth;
        bool beginEnd, flip;
    };
    // Records the call and then really draws, so a test can check both the list and the picture.
    // The tiled beams draw through this virtual method, which is how each of their tiles ends up
    // in the list.
    void drawBeam(const Vector& a, const Vector& b, float z, float halfWidth, bool beginEnd, bool flip) override
    {
        beams.push_back({a, b, z, halfWidth, beginEnd, flip});
        Renderer::drawBeam(a, b, z, halfWidth, beginEnd, flip);
    }
    // Each of the three texture methods logs one line before passing the call on. The order of the
    // lines tells whether a body was bound by path or by its kept id.
    void bindTexture(const std::string& path, bool clamp) override
    {
        calls.push_back("bindTexture " + path + (clamp ? " clamp" : ""));
        Renderer::bindTexture(path, clamp);
    }
    void bindTextureId(int glId) override
    {
        calls.push_back("bindTextureId " + std::to_string(glId));
        Renderer::bindTextureId(glId);
    }
    int textureId(const std::string& path) override
    {
        calls.push_back("textureId " + path);
        return Renderer::textureId(path);
    }
    std::vector<Beam> beams;
    std::vector<std::string> calls;
};

// Draws nothing and turns each 3-D text call into one line: kind, font and size, position, text,
// as in "text vera 12 @160,144,5.1 crate : default : Movable". The font is the one selected last,
// so a text drawn before any selection would show an empty name.
class RecordingFonts : public FontRenderer {
public:
    void selectFont(const std::string& name, int size) override { selected = name + " " + std::to_string(size); }
    void drawText3D(float x, float y, float z, const std::string& text) override { record("text", x, y, z, text); }
    void drawShadowText3D(float x, float y, float z, const std::string& text) override
    {
        record("shadow", x, y, z, text);
    }
    void record(const char* kind, float x, float y, float z, const std::string& text)
    {
        std::ostringstream line;
        line << kind << " " << selected << " @" << x << "," << y << "," << z << " " << text;
        calls.push_back(line.str());
    }
    std::string selected;
    std::vector<std::string> calls;
};

// A body with every drawing hook observable.
class HookBody : public Body {
public:
    bool isCustomDrawn() override { return custom; }
    void drawCustom(IRenderer*) override { ++customDraws; }
    void drawOverlay(IRenderer*) override { ++overlays; }
    bool hasTextureTransform() override { return transform; }
    // The incoming values are saved before one of them is changed, so a test can see what the
    // renderer presets. Only ty is written; the other five must already hold usable values when
    // this is called.
    void getTextureTransform(float* tx, float* ty, float* a, float* b, float* sx, float* sy) override
    {
        preset = {*tx, *ty, *a, *b, *sx, *sy};
        *ty = 0.5f;
    }
    bool custom = false;
    bool transform = false;
    int customDraws = 0;
    int overlays = 0;
    std::vector<float> preset;
};

// y counts from the top row here, while window pixels count from the bottom. Drawn upright, red is
// top left, green top right, blue bottom left and white bottom right.
Rgba quadrantColour(int x, int y)
{
    if (y < 32)
        return x < 32 ? red : green;
    return x < 32 ? blue : white;
}

// Members are destroyed in reverse order: the window goes first, then the working directory
// object, then the temporary directory, so the directory outlives what uses it. `recorder` is a
// plain pointer to the renderer handed to the window and is valid only as long as `win`.
class RendererDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The working directory is changed first, because the images are written, and later loaded
        // by the renderer, under relative paths.
        cwd = std::make_unique<ScopedWorkingDir>(dir.path());
        // Makes a picture function that ignores the coordinates; the colour is captured by value,
        // as the inner function outlives the call.
        auto solid = [](Rgba c) { return [c](int, int) { return c; }; };
        ASSERT_TRUE(writeTestImage("data/images/white.png", 8, 8, solid(white)));
        ASSERT_TRUE(writeTestImage("data/images/halfalpha.png", 8, 8, solid(Rgba{255, 255, 255, 128})));
        // This picture stands in for images that cannot be loaded. Its magenta is drawn by no
        // other test image, so it cannot be mistaken for one of them.
        ASSERT_TRUE(writeTestImage("data/images/fallback.png", 8, 8, solid(Rgba{255, 0, 255, 255})));
        ASSERT_TRUE(writeTestImage("data/particles/brightpart.tga", 8, 8, solid(white)));
        ASSERT_TRUE(writeTestImage("data/images/halves.png", 8, 8, [](int, int y) { return y < 4 ? red : blue; }));
        ASSERT_TRUE(
            writeTestImage("data/images/leftright.png", 8, 8, [](int x, int) { return x < 4 ? red : blue; }));
        ASSERT_TRUE(writeTestImage("data/images/quadrants.png", 64, 64, quadrantColour));
        recorder = new RecordingRenderer();
        win = std::make_unique<RenderWindow>(320, 240, recorder);
        ASSERT_TRUE(win->ok()) << win->error();
        win->begin2DPicture();
    }

    Renderer& r() { return win->renderer(); }

    // The tolerance of 3 per channel leaves room for rounding in blending and in the framebuffer.
    // Tests that look near blended corners pass a wider one.
    void expectPixel(int x, int y, const Rgba& c, int tolerance = 3)
    {
        Rgba p = win->pixel(x, y);
        EXPECT_TRUE(colourNear(p, c.r, c.g, c.b, tolerance))
            << "pixel (" << x << ", " << y << ") is " << describe(p) << ", expected " << describe(c);
    }
    void expectBlack(int x, int y) { expectPixel(x, y, Rgba{0, 0, 0, 255}); }

    // Leaves the renderer in a state where shapes come out in exactly this colour.
    // drawTexturedQuad, too, then fills its rectangle without a picture.
    void plainColour(unsigned char cr, unsigned char cg, unsigned char cb)
    {
        r().enableTexturing(false);
        r().enableBlend(false);
        r().colour3ub(cr, cg, cb);
    }

    // A body in window pixels: 2-D mode draws it where its render position is.
    std::unique_ptr<HookBody> squareBody(float x, float y, float size, const RGBAColour& colour)
    {
        // The square is centred on (x, y): size 20 at (100, 100) covers 90 to 110. setPosition
        // also places the render position, which is why a test that needs the two to differ sets
        // renderpos afterwards. The outline is off unless a test turns it on.
        auto body = std::make_unique<HookBody>();
        body->makeRectangle(size, size, colour);
        body->setPosition(Vector(x, y, 0));
        body->outlined = false;
        return body;
    }

    TempDir dir;
    std::unique_ptr<ScopedWorkingDir> cwd;
    std::unique_ptr<RenderWindow> win;
    RecordingRenderer* recorder = nullptr;
};

// Only for states with a single value, as there is room for one. The scissor box has four and is
// read separately.
GLint glInt(GLenum what)
{
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

} // namespace

TEST_F(RendererDraw, ImageCoversItsRectangleBelowItsTopLeftCorner)
{
    r().colour3ub(255, 255, 255);
    // The y given is the top edge and the image hangs down from it. The edges are half open: with
    // a width of 50 from 10, pixel 59 is the last one drawn and 60 stays black.
    r().drawImage(10, 100, 0, 50, 20, "data/images/white.png", false, false);
    // x 10 to 60, y 80 to 100.
    expectPixel(10, 80, white);
    expectPixel(59, 80, white);
    expectPixel(10, 99, white);
    expectPixel(59, 99, white);
    expectBlack(9, 90);
    expectBlack(60, 90);
    expectBlack(30, 79);
    expectBlack(30, 100);

    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(GL_SRC_ALPHA, glInt(GL_BLEND_SRC));
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, glInt(GL_BLEND_DST));
    EXPECT_EQ("data/images/white.png", recorder->currentTexturePathName());
    EXPECT_EQ(r().textureId("data/images/white.png"), recorder->currentTexture());
}

TEST_F(RendererDraw, ImagesShowTheirTopRowAtTheTopAndAreTintedByTheColour)
{
    r().colour3ub(255, 255, 255);
    // The image spans y 160 to 200, so the halves meet at 180 and the two pixels lie well inside
    // their own half.
    r().drawImageSimple(20, 200, 0, 40, 40, "data/images/halves.png");
    expectPixel(40, 195, red);
    expectPixel(40, 165, blue);

    r().colour3ub(0, 255, 0);
    r().drawImageSimple(100, 200, 0, 40, 40, "data/images/white.png");
    expectPixel(120, 180, green);
}

TEST_F(RendererDraw, AlphaAndAdditiveImagesBlendDifferently)
{
    plainColour(100, 100, 100);
    // Fills the whole window with grey 100 as a ground to blend with. Alpha blending gives 255 *
    // 128/255 + 100 * 127/255, about 178; the additive image gives 128 + 100 = 228.
    r().drawTexturedQuad(0, 240, 0, 320, 240);
    r().colour3ub(255, 255, 255);
    r().drawImage(10, 100, 0, 40, 40, "data/images/halfalpha.png", false, false);
    r().drawImage(100, 100, 0, 40, 40, "data/images/halfalpha.png", true, false);
    // 128/255 of white over grey 100: alpha mixes, additive adds.
    expectPixel(30, 80, Rgba{178, 178, 178, 255}, 3);
    expectPixel(120, 80, Rgba{228, 228, 228, 255}, 3);
    expectPixel(200, 80, Rgba{100, 100, 100, 255});
    EXPECT_EQ(GL_ONE, glInt(GL_BLEND_DST)) << "the last image was additive";
}

TEST_F(RendererDraw, AnImageThatCannotBeLoadedDrawsTheFallback)
{
    StdoutCapture out;
    r().colour3ub(255, 255, 255);
    r().drawImageSimple(10, 100, 0, 20, 20, "data/images/missing.png");
    expectPixel(20, 90, Rgba{255, 0, 255, 255});
    EXPECT_NE(std::string::npos, out.text().find("data/images/missing.png"));
}

TEST_F(RendererDraw, SpriteIsCentredAndAlwaysWhite)
{
    r().colour3ub(255, 0, 0);
    // The red set before must neither tint the sprite nor have to be undone by the caller.
    r().drawSprite(100, 100, 0, 64, 32, "data/images/white.png");
    // x 68 to 132, y 84 to 116.
    expectPixel(68, 84, white);
    expectPixel(131, 115, white);
    expectBlack(67, 100);
    expectBlack(132, 100);
    expectBlack(100, 83);
    expectBlack(100, 116);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(RendererDraw, CentredQuadsDrawAloneOrInTheCallersBatch)
{
    plainColour(0, 0, 255);
    // The sizes are half sizes: 10 and 5 around (50, 50) cover x 40 to 60 and y 45 to 55. With
    // true the quad opens and closes its own batch; with false it only adds vertices, so the
    // caller needs glBegin and glEnd around it. A second glBegin inside a batch is an error in
    // OpenGL, which the glGetError check would report.
    r().drawCentredQuad(50, 50, 0, 10, 5, true);
    glBegin(GL_QUADS);
    r().drawCentredQuad(150, 50, 0, 10, 5, false);
    r().drawCentredQuad(250, 50, 0, 10, 5, false);
    glEnd();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    for (int cx : {50, 150, 250}) {
        expectPixel(cx - 10, 45, blue);
        expectPixel(cx + 9, 54, blue);
        expectBlack(cx - 11, 50);
        expectBlack(cx, 55);
    }
}

TEST_F(RendererDraw, QuadUsesItsVertexColoursNotItsColourList)
{
    Quad quad;
    // The vertices are green and the colour list filled below is red, so the pixel shows which of
    // the two is used. A v of 1 belongs to the upper corners, where the top row of a picture
    // appears.
    quad.addVertexUV(10, 60, 0, 0, 255, 0, 255, 0, 1);
    quad.addVertexUV(60, 60, 0, 0, 255, 0, 255, 1, 1);
    quad.addVertexUV(60, 10, 0, 0, 255, 0, 255, 1, 0);
    quad.addVertexUV(10, 10, 0, 0, 255, 0, 255, 0, 0);
    for (int i = 0; i < 4; ++i)
        quad.addColour(255, 0, 0, 255);
    r().enableTexturing(false);
    r().drawQuad(quad);
    expectPixel(35, 35, green);

    // With texturing the vertices' texture coordinates place the picture.
    r().bindTexture("data/images/halves.png", false);
    for (Vertex* v : quad.vertices) {
        // White vertices leave the picture's own colours unchanged. The shift by 100 moves the
        // quad to x 110 to 160, clear of the green one.
        v->r = v->g = v->b = 255;
        v->x += 100;
    }
    r().drawQuad(quad);
    expectPixel(135, 55, red);
    expectPixel(135, 15, blue);
}

TEST_F(RendererDraw, TextureRegionCutsPixelsOfTheCurrentTexture)
{
    r().colour3ub(255, 255, 255);
    r().enableBlend(false);
    r().bindTexture("data/images/quadrants.png", false);
    StdoutCapture out;
    // Texture pixels (0..32, 32..64) of the flipped image: its top-left quarter.
    r().drawTextureRegion(0, 64, 0, 32, 32);
    // The same numbers choose the texture pixels and the place in the window: x 32 to 64 and y 0
    // to 32, the bottom right quarter. Each call also prints the path of the current texture,
    // hence the two lines expected below.
    r().drawTextureRegion(32, 32, 0, 32, 32);
    EXPECT_EQ("data/images/quadrants.png\ndata/images/quadrants.png\n", out.text());
    expectPixel(16, 48, red);
    expectPixel(48, 16, white);
    expectBlack(48, 48);
}

TEST_F(RendererDraw, FansCloseOnTheirFirstPointAndColourEachPoint)
{
    Vertex p0(20, 20, 0, 0, 0, 0, 255), p1(100, 20, 0, 0, 0, 0, 255), p2(100, 100, 0, 0, 0, 0, 255),
        p3(20, 100, 0, 0, 0, 0, 255);
    std::vector<Vertex*> square = {&p0, &p1, &p2, &p3};
    plainColour(255, 255, 0);
    // The fan makes the triangles 0-1-2 and 0-2-3, split by the diagonal from (20, 20) to (100,
    // 100). The pixel (30, 90) lies in the second and (90, 30) in the first, so both are needed to
    // show a full square.
    r().drawFan(4, square);
    expectPixel(30, 90, Rgba{255, 255, 0, 255});
    expectPixel(90, 30, Rgba{255, 255, 0, 255});

    // Three points of the square: only the first triangle.
    for (Vertex* v : square)
        v->x += 120;
    r().drawFan(3, square);
    expectPixel(210, 30, Rgba{255, 255, 0, 255});
    expectBlack(150, 90);
    // A count beyond the list draws the whole list.
    for (Vertex* v : square)
        v->y += 110;
    // Nine is more than the four points there are. The pixel checked lies in the second triangle,
    // so it is lit only if the fourth point was used.
    r().drawFan(9, square);
    expectPixel(150, 200, Rgba{255, 255, 0, 255});

    RGBAColour c0(255, 0, 0, 255), c1(0, 255, 0, 255), c2(0, 0, 255, 255), c3(300, 300, 300, 255);
    std::vector<RGBAColour*> colours = {&c0, &c1, &c2, &c3};
    for (Vertex* v : square) {
        v->x -= 120;
    }
    // Starts a new picture, so that the yellow fans drawn before do not show in the corners
    // checked next.
    win->begin2DPicture();
    r().enableTexturing(false);
    r().drawColouredFan(4, square, colours);
    // Near each corner its own colour; 300 wraps to 44.
    expectPixel(21, 131, red, 12);
    // Colours are blended across each triangle, so even beside a corner they are slightly off: the
    // pixel (98, 131) has a green of about 245. That needs a tolerance of 12.
    expectPixel(98, 131, green, 12);
    expectPixel(98, 208, blue, 12);
    expectPixel(21, 208, Rgba{44, 44, 44, 255}, 12);
}

TEST_F(RendererDraw, LinesDrawInTheirColourWidthAndPairs)
{
    glEnable(GL_BLEND);
    r().enableTexturing(false);
    // y = 50.5 is the middle of pixel row 50, so a thin line falls on that row and not on the
    // border between two. Blending was switched on first to show that the call turns it off.
    r().drawLine2D(10, 50.5f, 200, 50.5f, 255, 0, 0, 255);
    expectPixel(100, 50, red);
    expectBlack(100, 52);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    glLineWidth(3.0f);
    r().colour3ub(0, 255, 0);
    // A width of 7 around 100.5 covers rows 97 to 103. The width of 3 set before must be back
    // afterwards, as the line width is state shared by later drawing.
    r().drawLine2DWidth(10, 100.5f, 200, 100.5f, 7);
    expectPixel(100, 97, green);
    expectPixel(100, 103, green);
    expectBlack(100, 106);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(3.0f, width);
    glLineWidth(1.0f);

    // Vertices 0-1 make one line and 2-3 the next; nothing joins 1 and 2.
    Quad pairs;
    pairs.addVertex(10, 150.5f, 0, 0, 255, 0, 255);
    pairs.addVertex(200, 150.5f, 0, 0, 255, 0, 255);
    pairs.addVertex(200, 170.5f, 0, 0, 0, 255, 255);
    pairs.addVertex(10, 170.5f, 0, 0, 0, 255, 255);
    glEnable(GL_BLEND);
    r().drawQuadLines(pairs);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    expectPixel(100, 150, green);
    expectPixel(100, 170, blue);
    // Were the vertices drawn as one strip, the side from (200, 150.5) to (200, 170.5) would pass
    // here.
    expectBlack(200, 160);

    Quad more;
    more.addVertex(250.5f, 10, 0, 255, 0, 0, 255);
    more.addVertex(250.5f, 200, 0, 255, 0, 0, 255);
    std::vector<Quad*> list = {&pairs, &more};
    for (Vertex* v : pairs.vertices)
        v->y += 40;
    glEnable(GL_BLEND);
    r().drawQuadListLines(list);
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "the list of lines leaves blending alone";
    expectPixel(100, 190, green);
    expectPixel(100, 210, blue);
    expectPixel(250, 100, red);
}

TEST_F(RendererDraw, ScissorTruncatesAndClips)
{
    r().enableScissor(true);
    // All four fractions are .9, so rounding instead of truncating would show in each number. The
    // box then spans x 10 to 60 and y 20 to 50, which the pixels below confirm.
    r().setScissorF(10.9f, 20.9f, 50.9f, 30.9f);
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(10, box[0]);
    EXPECT_EQ(20, box[1]);
    EXPECT_EQ(50, box[2]);
    EXPECT_EQ(30, box[3]);
    plainColour(0, 0, 255);
    r().drawTexturedQuad(0, 240, 0, 320, 240);
    expectPixel(10, 20, blue);
    expectPixel(59, 49, blue);
    expectBlack(9, 30);
    expectBlack(60, 30);
    expectBlack(30, 50);
    r().enableScissor(false);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(RendererDraw, FloatColourChannelsAreTruncatedToTheirLowEightBits)
{
    struct Case {
        float value;
        int byte;
    };
    // The fraction is dropped and the low byte kept: 300 - 256 = 44, 256 gives 0, 511 gives 255
    // and -1 wraps to 255. Clamping would turn 300 and 256 into 255 and -1 into 0 instead.
    const Case cases[] = {{300, 44}, {255, 255}, {255.9f, 255}, {12.9f, 12}, {0.5f, 0}, {256, 0}, {-1, 255},
                          {511, 255}};
    for (const Case& c : cases) {
        r().colour(RGBAColour(c.value, 0, 0, c.value));
        GLfloat current[4];
        glGetFloatv(GL_CURRENT_COLOR, current);
        // OpenGL holds the current colour as fractions of 1, so it is scaled back and rounded; a
        // plain cast could land one too low.
        EXPECT_EQ(c.byte, static_cast<int>(std::lround(current[0] * 255))) << c.value;
        EXPECT_EQ(c.byte, static_cast<int>(std::lround(current[3] * 255))) << c.value;
    }
}

TEST_F(RendererDraw, BeamRunsAcrossItsTextureAndFlipMirrorsIt)
{
    r().colour3ub(255, 255, 255);
    r().enableBlend(false);
    r().bindTexture("data/images/leftright.png", false);
    r().drawBeam(Vector(40, 60, 0), Vector(280, 60, 0), 0, 10, true, false);
    const float* c = recorder->beamCornerValues();
    // Pairs of x and y for the four corners: both sides of a, then both sides of b in turn. The
    // half width of 10 around y = 60 gives 70 and 50.
    const float expected[8] = {40, 70, 40, 50, 280, 50, 280, 70};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(expected[i], c[i]) << i;
    // s = 0 (the picture's left half) on the a - p side, which lies above a beam running right.
    expectPixel(160, 67, red);
    expectPixel(160, 53, blue);
    expectBlack(160, 71);
    expectBlack(160, 48);
    expectBlack(38, 60);
    expectBlack(282, 60);

    r().drawBeamSimple(Vector(40, 160, 0), Vector(280, 160, 0), 0, 10, true);
    expectPixel(160, 167, red);
    // Flipped, the right half of the picture lies on the upper side, so blue and red change
    // places.
    r().drawBeam(Vector(40, 200, 0), Vector(280, 200, 0), 0, 10, true, true);
    expectPixel(160, 207, blue);
    expectPixel(160, 193, red);
}

TEST_F(RendererDraw, TiledBeamsEndEachTileAtTheNextStepAndFinishWithTheWholeBeam)
{
    struct Case {
        const char* name;
        Vector a, b;
        float tile;
        std::vector<std::pair<float, float>> ends; // (x, y) of each tile's end, then of the whole beam
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The length counts in x and y only: (30, 40) is 50 long, so tiles of 25 end at (15, 20) and
    // (30, 40), while ends that differ only in z give no tile. A tile size that is not positive,
    // or not a number, leaves just the whole beam. Around 1e7 neighbouring floats are 1 apart, so
    // a step of 0.1 changes nothing; a loop that only added steps would never reach the end.
    std::vector<Case> cases = {
        {"25 in tiles of 10", Vector(0, 0, 0), Vector(25, 0, 0), 10, {{10, 0}, {20, 0}, {25, 0}, {25, 0}}},
        {"exact multiple", Vector(0, 0, 0), Vector(0, 20, 0), 10, {{0, 10}, {0, 20}, {0, 20}}},
        {"diagonal", Vector(0, 0, 0), Vector(30, 40, 0), 25, {{15, 20}, {30, 40}, {30, 40}}},
        {"one short tile", Vector(5, 5, 0), Vector(8, 9, 0), 10, {{8, 9}, {8, 9}}},
        {"same point", Vector(7, 7, 0), Vector(7, 7, 0), 10, {{7, 7}}},
        {"ends differ only in z", Vector(7, 7, 0), Vector(7, 7, 50), 10, {{7, 7}}},
        {"zero tile", Vector(0, 0, 0), Vector(25, 0, 0), 0, {{25, 0}}},
        {"negative tile", Vector(0, 0, 0), Vector(25, 0, 0), -5, {{25, 0}}},
        {"not-a-number tile", Vector(0, 0, 0), Vector(25, 0, 0), nan, {{25, 0}}},
        // The step vanishes in float rounding that far out: the beam still ends.
        {"tiny steps far out", Vector(1e7f, 0, 0), Vector(1e7f + 64, 0, 0), 0.1f, {{1e7f + 64, 0}, {1e7f + 64, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->beams.clear();
        r().drawTiledBeam(c.a, c.b, 0.5f, 3, c.tile, true, true);
        // Has to stop the case on a mismatch, as the loop below uses the same index for both
        // lists.
        ASSERT_EQ(c.ends.size(), recorder->beams.size());
        Vector start = c.a;
        for (size_t i = 0; i < recorder->beams.size(); ++i) {
            const RecordingRenderer::Beam& beam = recorder->beams[i];
            // The last recorded beam is the whole one and starts at a again; the ones before it
            // form a chain, each starting where the previous one ended.
            bool whole = i + 1 == recorder->beams.size();
            EXPECT_FLOAT_EQ(whole ? c.a.x : start.x, beam.a.x) << i;
            EXPECT_FLOAT_EQ(whole ? c.a.y : start.y, beam.a.y) << i;
            EXPECT_FLOAT_EQ(c.ends[i].first, beam.b.x) << i;
            EXPECT_FLOAT_EQ(c.ends[i].second, beam.b.y) << i;
            EXPECT_FALSE(beam.beginEnd);
            EXPECT_TRUE(beam.flip);
            EXPECT_EQ(0.5f, beam.z);
            EXPECT_EQ(3.0f, beam.halfWidth);
            if (!whole) {
                // Tile ends are set to z 0, whereas the whole beam may carry the z of b, such as
                // 50 in one case, and is left out.
                EXPECT_EQ(0.0f, beam.b.z);
            }
            start = beam.b;
        }
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    }
    recorder->beams.clear();
    r().drawTiledBeamSimple(Vector(0, 0, 0), Vector(25, 0, 0), 0, 3, 10, true);
    ASSERT_EQ(4u, recorder->beams.size());
    EXPECT_FALSE(recorder->beams[0].flip);
}

TEST_F(RendererDraw, BodyDrawsItsFanAtItsRenderPositionRotated)
{
    ScopedGameVar draw("drawbodies", "1");
    auto body = squareBody(100, 100, 20, RGBAColour(255, 0, 0, 255));
    body->renderpos = Vector(60, 60, 0); // where the world last placed it
    r().drawBody(body.get());
    // The square covers 50 to 70 around the render position; the place given by setPosition stays
    // black.
    expectPixel(60, 60, red);
    expectPixel(51, 51, red);
    expectBlack(100, 100);
    expectBlack(72, 60);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(1, body->overlays);

    // 45 degrees turns the square into a diamond reaching 14 pixels along the axes.
    auto turned = squareBody(200, 100, 20, RGBAColour(300, 0, 0, 255));
    turned->angle = 45;
    r().drawBody(turned.get());
    // The half diagonal is 10 * 1.414, about 14.1, so a pixel 12 to the right is inside, though
    // outside the unturned square. The old corner region at (208, 108) is empty now. Red 300 wraps
    // to 44.
    expectPixel(212, 100, Rgba{44, 0, 0, 255});
    expectBlack(208, 108);
    EXPECT_EQ(2, glInt(GL_MODELVIEW_STACK_DEPTH)) << "2-D mode's matrix and nothing of the body's";
}

TEST_F(RendererDraw, BodyTextureFollowsItsCoordinatesAndTransform)
{
    ScopedGameVar draw("drawbodies", "1");
    auto body = squareBody(60, 100, 40, RGBAColour(255, 255, 255, 255));
    body->textured = true;
    body->texture = "data/images/halves.png";
    r().drawBody(body.get());
    expectPixel(60, 115, red);
    expectPixel(60, 85, blue);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    // Half a texture up: with repeat the halves change places.
    auto shifted = squareBody(160, 100, 40, RGBAColour(255, 255, 255, 255));
    shifted->textured = true;
    shifted->texture = "data/images/halves.png";
    // The hook changes ty to 0.5, half the height of the picture. The preset checked below is the
    // neutral one: no shift, no rotation, scale 1.
    shifted->transform = true;
    r().drawBody(shifted.get());
    expectPixel(160, 115, blue);
    expectPixel(160, 85, red);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0, 1, 1}), shifted->preset);
    GLfloat textureMatrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, textureMatrix);
    // Indices 0, 5, 10 and 15 are the diagonal of the 4 by 4 matrix, so this asks for the
    // identity. A shift left behind would move the texture of whatever is drawn next.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, textureMatrix[i]) << i;
    EXPECT_EQ(GL_MODELVIEW, glInt(GL_MATRIX_MODE));
}

TEST_F(RendererDraw, BodyKeepsItsTextureIdWhenCachingIsOn)
{
    ScopedGameVar draw("drawbodies", "1");
    auto body = squareBody(60, 100, 20, RGBAColour(255, 255, 255, 255));
    body->textured = true;
    body->clampTexture = true;
    body->texture = "data/images/halves.png";
    {
        ScopedGameVar cache("cachetextureids", "1");
        // The first draw binds by path and then looks up the id to keep on the body; the second
        // binds by that id alone. The kept id stays on the body, yet with caching off below it is
        // ignored and each draw binds by path.
        r().drawBody(body.get());
        r().drawBody(body.get());
    }
    int id = r().textureId("data/images/halves.png");
    ASSERT_NE(-1, id);
    EXPECT_EQ(id, body->textureId);
    std::vector<std::string> cached = {"bindTexture data/images/halves.png clamp",
                                       "textureId data/images/halves.png", "bindTextureId " + std::to_string(id)};
    // Only the first three calls are compared, because the textureId call made by the test itself
    // was logged after them.
    EXPECT_EQ(cached, std::vector<std::string>(recorder->calls.begin(), recorder->calls.begin() + 3));

    recorder->calls.clear();
    {
        ScopedGameVar cache("cachetextureids", "0");
        r().drawBody(body.get());
        r().drawBody(body.get());
    }
    std::vector<std::string> uncached = {"bindTexture data/images/halves.png clamp",
                                         "bindTexture data/images/halves.png clamp"};
    EXPECT_EQ(uncached, recorder->calls);
}

TEST_F(RendererDraw, BodyOutlineRunsAlongEveryEdge)
{
    ScopedGameVar draw("drawbodies", "1");
    ScopedGameVar outlines("drawoutlines", "1");
    auto body = squareBody(160, 120, 40, RGBAColour(255, 0, 0, 255));
    body->outlined = true;
    body->outlinecolour = RGBAColour(0, 255, 0, 255);
    r().drawBody(body.get());
    expectPixel(160, 120, red);
    // The square fills x 140 to 180 and y 100 to 140, so each of these four pixels lies just
    // outside it and can only be lit by the outline.
    expectPixel(160, 99, green);  // corner 0 to 1, the bottom
    expectPixel(180, 120, green); // 1 to 2, the right
    expectPixel(160, 140, green); // 2 to 3, the top
    expectPixel(139, 120, green); // 3 back to 0, the left
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ("data/particles/brightpart.tga", recorder->currentTexturePathName());

    win->begin2DPicture();
    {
        ScopedGameVar off("drawoutlines", "0");
        r().drawBody(body.get());
    }
    expectBlack(160, 99);

    // The body has no texture of its own, so any call logged from here on would come from the
    // outline, which binds its own picture.
    recorder->calls.clear();
    r().beginBlurCapture();
    EXPECT_TRUE(r().isCapturing());
    r().drawBody(body.get());
    r().endBlurCapture();
    EXPECT_FALSE(r().isCapturing());
    EXPECT_TRUE(recorder->calls.empty()) << "no outline while the glow is captured";
}

TEST_F(RendererDraw, BodyThatIsHiddenCustomOrSwitchedOffDrawsNothingOfItsOwn)
{
    auto body = squareBody(160, 120, 40, RGBAColour(255, 0, 0, 255));
    {
        ScopedGameVar off("drawbodies", "0");
        body->custom = true;
        // The switch comes before the custom hook: with drawbodies at 0 not even a custom body is
        // asked to draw.
        r().drawBody(body.get());
        EXPECT_EQ(0, body->customDraws);
    }
    ScopedGameVar draw("drawbodies", "1");
    r().drawBody(body.get());
    EXPECT_EQ(1, body->customDraws);
    // A custom body takes over entirely, so the overlay hook is skipped for it as well.
    EXPECT_EQ(0, body->overlays);
    body->custom = false;
    body->visible = false;
    r().drawBody(body.get());
    EXPECT_EQ(0, body->overlays);
    expectBlack(160, 120);

    // No corners: an empty fan and nothing else.
    HookBody empty;
    r().drawBody(&empty);
    EXPECT_EQ(1, empty.overlays);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(RendererDraw, BodyLabelNamesItAndSaysWhetherItMoves)
{
    ScopedGameVar draw("drawbodies", "1");
    RecordingFonts* fonts = new RecordingFonts();
    r().setFontRenderer(fonts);
    struct Case {
        float mass;
        const char* rbodystring;
        std::string expected;
    };
    // The limit lies at a mass of 0.0001: that value itself is movable, half of it is not. The
    // label appears for the setting 1 only, so 0 and 2 both expect an empty list.
    const Case cases[] = {
        {0, "1", "shadow vera 12 @50,84,2.001 door1 : door : Unmovable"},
        {0.00005f, "1", "shadow vera 12 @50,84,2.001 door1 : door : Unmovable"},
        {0.0001f, "1", "shadow vera 12 @50,84,2.001 door1 : door : Movable"},
        {100, "2", ""},
        {100, "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedGameVar label("rbodystring", c.rbodystring);
        auto body = squareBody(50, 60, 10, RGBAColour(255, 0, 0, 255));
        // The label follows the position and not the render position moved here: 50 across and 60
        // + 24 = 84 up. Its z is zShift plus 0.001, which puts it just in front of the body.
        body->renderpos = Vector(0, 0, 0);
        body->idname = "door1";
        body->type = "door";
        body->mass = c.mass;
        body->zShift = 2;
        fonts->calls.clear();
        r().drawBody(body.get());
        if (c.expected.empty()) {
            EXPECT_TRUE(fonts->calls.empty());
            continue;
        }
        ASSERT_EQ(1u, fonts->calls.size());
        EXPECT_EQ(c.expected, fonts->calls[0]);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    }
}

TEST_F(RendererDraw, FlatBodyIgnoresItsDepthAndClosesItsOutline)
{
    RecordingFonts* fonts = new RecordingFonts();
    r().setFontRenderer(fonts);
    ScopedGameVar label("rbodystring", "1");
    auto body = squareBody(160, 120, 40, RGBAColour(255, 0, 0, 255));
    body->zShift = 5; // outside the 2-D depth range, were it used
    body->outlined = true;
    body->outlinewidth = 3;
    body->outlinecolour = RGBAColour(0, 255, 0, 255);
    body->idname = "crate";
    body->type = "default";
    r().drawBodyFlat(body.get());
    expectPixel(160, 120, red);
    expectPixel(140, 120, green); // the loop closes from corner 3 back to 0
    expectPixel(160, 140, green);
    EXPECT_EQ(1, body->overlays);
    ASSERT_EQ(1u, fonts->calls.size());
    // The flat label uses plain text instead of the shadowed kind. It stands 24 above the
    // position, 120 + 24 = 144, and its z is still zShift + 0.1, although the body itself is drawn
    // without its depth.
    EXPECT_EQ("text vera 12 @160,144,5.1 crate : default : Movable", fonts->calls[0]);
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_EQ(0.0f, current[0] + current[1] + current[2]) << "the flat label is black";
}

TEST_F(RendererDraw, SceneScreenshotMatchesTheWindow)
{
    // One picture of most operations together, kept as a PNG and read back through DevIL.
    std::filesystem::copy(BX_GAME_DIR "/data/fonts", "data/fonts");
    ImageFontRenderer* fonts = new ImageFontRenderer();
    fonts->setRenderer(&r());
    r().setFontRenderer(fonts);
    // The font renderer needs its renderer set and the font files copied before it is initialised.
    ASSERT_TRUE(fonts->init());
    ScopedGameVar draw("drawbodies", "1");
    ScopedGameVar outlines("drawoutlines", "1");

    win->begin2DPicture();
    plainColour(40, 40, 90);
    r().drawTexturedQuad(0, 240, 0, 320, 240);
    r().colour3ub(255, 255, 255);
    r().drawImageSimple(10, 230, 0, 64, 64, "data/images/quadrants.png");
    r().drawSprite(130, 198, 0, 64, 64, "data/images/halves.png");
    r().bindTexture("data/images/leftright.png", false);
    r().drawBeam(Vector(180, 170, 0), Vector(300, 230, 0), 0, 8, true, false);
    auto body = squareBody(60, 90, 50, RGBAColour(255, 160, 0, 255));
    body->outlined = true;
    body->outlinecolour = RGBAColour(0, 255, 255, 255);
    body->angle = 20;
    r().drawBody(body.get());
    Vertex p0(160, 40, 0, 0, 0, 0, 255), p1(240, 40, 0, 0, 0, 0, 255), p2(200, 120, 0, 0, 0, 0, 255);
    RGBAColour c0(255, 0, 0, 255), c1(0, 255, 0, 255), c2(0, 0, 255, 255);
    r().enableTexturing(false);
    r().drawColouredFan(3, {&p0, &p1, &p2}, {&c0, &c1, &c2});
    r().drawLine2D(250, 20, 310, 140, 255, 255, 0, 255);
    r().enableTexturing(true);
    fonts->selectFont("vera", 14);
    r().colour3ub(255, 255, 255);
    fonts->drawShadowText(10, 10, "Brontavurex");

    std::string png = dir.file("scene.png");
    ASSERT_TRUE(win->saveScreenshot(png));
    // Setting this variable to an existing directory keeps a copy of the picture. Overwriting is
    // allowed because copy_file would otherwise fail on the second run.
    if (const char* keep = std::getenv("BX_KEEP_SCREENSHOTS"))
        std::filesystem::copy_file(png, std::string(keep) + "/renderer_scene.png",
                                   std::filesystem::copy_options::overwrite_existing);

    // The file holds the same picture, top row first.
    std::vector<Rgba> live = win->readPixels(0, 0, 320, 240);
    int w = 0, h = 0;
    std::vector<Rgba> saved;
    ASSERT_TRUE(readTestImage(png, w, h, saved));
    ASSERT_EQ(320, w);
    ASSERT_EQ(240, h);
    // Differences are counted and checked once, so a bad picture gives one number and not up to
    // 76800 failures.
    int differing = 0;
    // The window is read from the bottom row up and the file from the top row down, so row y is
    // compared with row 239 - y. PNG is lossless, hence the tolerance of 0.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            differing += !colourNear(live[y * 320 + x], saved[(239 - y) * 320 + x].r, saved[(239 - y) * 320 + x].g,
                                     saved[(239 - y) * 320 + x].b, 0);
    EXPECT_EQ(0, differing);
}
