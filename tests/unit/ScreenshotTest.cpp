// Screenshots, movie frames and the save-game thumbnail written by the real Renderer from a
// real window (Xvfb + Mesa) through DevIL, and read back as a viewer would see them.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "core/console/GameVar.h"
#include "presentation/render/Renderer.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

namespace {

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the renderer needs a display (./test.sh starts Xvfb)";
        cwd.reset(new ScopedWorkingDir(dir.path()));
        window.reset(new RenderWindow(160, 120));
        ASSERT_TRUE(window->ok()) << window->error();
    }

    void TearDown() override
    {
        window.reset();
        cwd.reset();
    }

    // Red above, blue below, a green square in the top-left corner: upside down, mirrored or
    // with red and blue swapped, it reads differently.
    void drawPicture()
    {
        const float w = static_cast<float>(window->width());
        const float h = static_cast<float>(window->height());
        window->begin2DPicture();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        auto rect = [](float x0, float y0, float x1, float y1, unsigned char r, unsigned char g, unsigned char b) {
            glColor3ub(r, g, b);
            glBegin(GL_QUADS);
            glVertex2f(x0, y0);
            glVertex2f(x1, y0);
            glVertex2f(x1, y1);
            glVertex2f(x0, y1);
            glEnd();
        };
        rect(0, h / 2, w, h, 220, 20, 20);
        rect(0, 0, w, h / 2, 20, 20, 220);
        rect(0, h - 20, 20, h, 20, 220, 20);
        window->renderer().end2D();
    }

    // The picture read back as a viewer shows it: its size, and its top-left, top-right and
    // bottom-left colours.
    void expectPicture(const std::string& path, int w, int h)
    {
        int rw = 0, rh = 0;
        std::vector<Rgba> pixels;
        ASSERT_TRUE(readTestImage(path, rw, rh, pixels)) << path;
        ASSERT_EQ(rw, w) << path;
        ASSERT_EQ(rh, h) << path;
        auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * rw + x]; };
        EXPECT_TRUE(colourNear(at(2, 2), 20, 220, 20, 40)) << path << " top-left " << describe(at(2, 2));
        EXPECT_TRUE(colourNear(at(w - 3, 2), 220, 20, 20, 40)) << path << " top-right " << describe(at(w - 3, 2));
        EXPECT_TRUE(colourNear(at(2, h - 3), 20, 20, 220, 40)) << path << " bottom-left " << describe(at(2, h - 3));
    }

    TempDir dir;
    std::unique_ptr<ScopedWorkingDir> cwd;
    std::unique_ptr<RenderWindow> window;
};

TEST_F(ScreenshotTest, ScreenshotsAreUprightInTheirColoursAndTakeTheFirstFreeNumber)
{
    writeTestImage("screenshots/screenshot0000.png", 4, 4, [](int, int) { return Rgba{1, 2, 3, 255}; });
    writeTestImage("screenshots/screenshot0001.png", 4, 4, [](int, int) { return Rgba{1, 2, 3, 255}; });
    drawPicture();
    StdoutCapture out;
    window->renderer().takeScreenshot();
    window->renderer().takeScreenshot();
    const std::string log = out.text();
    EXPECT_NE(log.find("Writing screenshot to screenshots/screenshot0002.png"), std::string::npos) << log;
    EXPECT_NE(log.find("Writing screenshot to screenshots/screenshot0003.png"), std::string::npos) << log;
    EXPECT_EQ(log.find("Could not"), std::string::npos) << log;
    expectPicture("screenshots/screenshot0002.png", 160, 120);
    expectPicture("screenshots/screenshot0003.png", 160, 120);
    int w = 0, h = 0;
    std::vector<Rgba> older;
    ASSERT_TRUE(readTestImage("screenshots/screenshot0000.png", w, h, older));
    EXPECT_EQ(w, 4) << "an older screenshot was overwritten";
}

TEST_F(ScreenshotTest, MovieFramesAreNumberedOnFromTheScreenshots)
{
    writeFile("screenshots/.keep", "");
    drawPicture();
    // The screenshots probe up to the first free number and stay there: 0000, then 0001.
    window->renderer().takeScreenshot();
    window->renderer().takeScreenshot();
    ScopedGameVar recording("movierecord", "25");
    StdoutCapture out;
    window->renderer().takeScreenshot();
    window->renderer().takeScreenshot();
    EXPECT_EQ(out.text().find("Writing screenshot"), std::string::npos) << "movie frames are written quietly";
    expectPicture("screenshots/movie0001.png", 160, 120);
    expectPicture("screenshots/movie0002.png", 160, 120);
    EXPECT_FALSE(fileExists("screenshots/movie0000.png"));
}

// The player's own screenshot in the middle of a recording: a numbered screenshot with its line,
// between movie frames that go on with their numbers.
TEST_F(ScreenshotTest, AScreenshotTakenWhileRecordingIsAScreenshot)
{
    writeFile("screenshots/.keep", "");
    drawPicture();
    ScopedGameVar recording("movierecord", "25");
    StdoutCapture out;
    window->renderer().takeScreenshot();
    window->renderer().takePicture(false);
    window->renderer().takeScreenshot();
    EXPECT_NE(out.text().find("Writing screenshot to screenshots/screenshot0001.png"), std::string::npos)
        << out.text();
    expectPicture("screenshots/movie0000.png", 160, 120);
    expectPicture("screenshots/screenshot0001.png", 160, 120);
    expectPicture("screenshots/movie0001.png", 160, 120);
}

// A slow recording, one frame every two seconds, writes movie frames like a fast one.
TEST_F(ScreenshotTest, ARecordingBelowOneFrameASecondWritesMovieFrames)
{
    writeFile("screenshots/.keep", "");
    drawPicture();
    ScopedGameVar recording("movierecord", "0.5");
    StdoutCapture out;
    window->renderer().takeScreenshot();
    EXPECT_EQ(out.text().find("Writing screenshot"), std::string::npos) << out.text();
    EXPECT_FALSE(fileExists("screenshots/screenshot0000.png"));
    expectPicture("screenshots/movie0000.png", 160, 120);
}

// A second recording, in a later run, must keep the frames of the first; once the numbers run
// out the recording says so once and writes nothing more.
TEST_F(ScreenshotTest, ARecordingKeepsEarlierFramesAndStopsAtTheLastNumber)
{
    writeTestImage("screenshots/movie0000.png", 4, 4, [](int, int) { return Rgba{1, 2, 3, 255}; });
    writeTestImage("screenshots/movie0001.png", 4, 4, [](int, int) { return Rgba{1, 2, 3, 255}; });
    drawPicture();
    ScopedGameVar recording("movierecord", "25");
    window->renderer().takeScreenshot();
    window->renderer().takeScreenshot();
    expectPicture("screenshots/movie0002.png", 160, 120);
    expectPicture("screenshots/movie0003.png", 160, 120);
    int w = 0, h = 0;
    std::vector<Rgba> older;
    ASSERT_TRUE(readTestImage("screenshots/movie0001.png", w, h, older));
    EXPECT_EQ(w, 4) << "a frame of the earlier recording was overwritten";

    for (int n = 4; n < 9999; ++n) {
        const std::string number = std::to_string(10000 + n).substr(1);
        writeFile("screenshots/movie" + number + ".png", "");
    }
    StdoutCapture out;
    for (int i = 0; i < 3; ++i)
        window->renderer().takeScreenshot();
    const std::string log = out.text();
    const std::size_t first = log.find("Screenshots dir is full");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("Screenshots dir is full", first + 1), std::string::npos) << "told at every frame: " << log;
    EXPECT_FALSE(fileExists("screenshots/movie9999.png"));
}

// A missing folder (or a full disk) loses the picture; the player must be told, not told it was
// written.
TEST_F(ScreenshotTest, APictureThatCannotBeWrittenIsReportedWithItsName)
{
    drawPicture();
    {
        StdoutCapture out;
        window->renderer().takeScreenshot();
        const std::string log = out.text();
        EXPECT_NE(log.find("Could not write screenshots/screenshot0000.png"), std::string::npos) << log;
        EXPECT_FALSE(fileExists("screenshots/screenshot0000.png"));
    }
    {
        // Every frame of a recording would fail the same way: said once, not at every frame.
        ScopedGameVar recording("movierecord", "25");
        StdoutCapture out;
        for (int i = 0; i < 3; ++i)
            window->renderer().takeScreenshot();
        const std::string log = out.text();
        const std::size_t first = log.find("Could not write screenshots/movie");
        EXPECT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find("Could not write", first + 1), std::string::npos) << log;
    }

    window->renderer().grabScreenImage();
    EXPECT_FALSE(window->renderer().saveImageScaled("saves/nofolder.png", 320, 240))
        << "a thumbnail that was not written is no success";
}

TEST_F(ScreenshotTest, TheThumbnailIsTheGrabbedPictureScaledAndUsedOnce)
{
    writeFile("saves/.keep", "");
    drawPicture();
    window->renderer().grabScreenImage();
    // What is drawn after the grab (the menu) is not in the thumbnail.
    window->begin2DPicture();
    window->renderer().end2D();
    ASSERT_TRUE(window->renderer().saveImageScaled("saves/slot.png", 320, 240));
    expectPicture("saves/slot.png", 320, 240);
    EXPECT_FALSE(window->renderer().saveImageScaled("saves/again.png", 320, 240));
    EXPECT_FALSE(fileExists("saves/again.png"));
}

} // namespace
