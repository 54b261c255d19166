#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "core/input/InputManager.h"
#include "frontend/gui/GUIEnvironment.h"
#include "frontend/gui/GUIManager.h"
#include "frontend/gui/DefaultGUIFactory.h"
#include "frontend/gui/TransFrame.h"
#include "frontend/menus/BouncingSmileys.h"
#include "frontend/menus/MainInterface.h"
#include "presentation/render/ImageFontRenderer.h"
#include "presentation/render/Renderer.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

// The GUI drawn by the real renderer in a real window: a panel and the cursor over it.
class GuiDrawTest : public ::testing::Test {
protected:
    GuiDrawTest() : cwd(dir.path()) {}

    void SetUp() override
    {
        copyGameDir(dir.path());
        window.reset(new RenderWindow(320, 240));
        ASSERT_TRUE(window->ok()) << "no window on DISPLAY (run under Xvfb): " << window->error();
        setGUIRenderer(&window->renderer());
        setGUIInputManager(&input);
        gm.reset(new GUIManager());
        gm->setScreenSize(320, 240);

        panel = new TransFrame();
        panel->colour.setRGBA(0, 200, 0, 255);
        panel->setBounds(20, 20, 200, 150); // GUI x 20..220, y 70..220
        gm->root.addChild(panel);
    }
    void TearDown() override
    {
        gm.reset();
        setGUIRenderer(nullptr);
        setGUIInputManager(nullptr);
        window.reset();
    }

    TempDir dir;
    ScopedWorkingDir cwd;
    std::unique_ptr<RenderWindow> window;
    InputManager input;
    std::unique_ptr<GUIManager> gm;
    TransFrame* panel = nullptr;
};

TEST_F(GuiDrawTest, DrawsThePanelAndTheCursorOverItWithTheArrowTipAtTheMouse)
{
    input.mouseGUIPos.setXY(100, 150);
    gm->shown = true;
    window->begin2DPicture();
    gm->draw(&window->renderer());

    EXPECT_TRUE(colourNear(window->pixel(180, 100), 0, 200, 0)) << describe(window->pixel(180, 100));
    // Raised bevel: grey along the top edge.
    Rgba top219 = window->pixel(120, 219), top220 = window->pixel(120, 220);
    EXPECT_TRUE(colourNear(top219, 192, 192, 192) || colourNear(top220, 192, 192, 192))
        << describe(top219) << " " << describe(top220);
    EXPECT_TRUE(colourNear(window->pixel(5, 5), 0, 0, 0)) << describe(window->pixel(5, 5));

    // The arrow hangs down and to the right of the mouse point: its black tip at the point,
    // its white body a few rows below it, green showing again beside the arrow.
    EXPECT_TRUE(colourNear(window->pixel(100, 149), 0, 0, 0, 20)) << describe(window->pixel(100, 149));
    EXPECT_TRUE(colourNear(window->pixel(102, 143), 255, 255, 255, 20)) << describe(window->pixel(102, 143));
    EXPECT_TRUE(colourNear(window->pixel(112, 143), 0, 200, 0)) << describe(window->pixel(112, 143));
    EXPECT_TRUE(colourNear(window->pixel(102, 125), 0, 200, 0)) << "the picture's empty lower half is transparent";
}

TEST_F(GuiDrawTest, NothingIsDrawnWhileTheGUIIsHidden)
{
    input.mouseGUIPos.setXY(100, 150);
    gm->shown = false;
    window->begin2DPicture();
    gm->draw(&window->renderer());
    for (Rgba px : window->readPixels(0, 0, 320, 240))
        ASSERT_TRUE(colourNear(px, 0, 0, 0)) << describe(px);
}

TEST_F(GuiDrawTest, TheMainInterfaceShowsItsBackgroundTaskbarAndLogo)
{
    auto* fonts = new ImageFontRenderer();
    window->renderer().setFontRenderer(fonts);
    fonts->setRenderer(&window->renderer());
    ASSERT_TRUE(fonts->init());
    gm->root.removeChild(panel, true);
    gm->setFactory(new DefaultGUIFactory());
    setGUIManager(gm.get());
    {
        StdoutCapture quiet;
        auto* ui = new MainInterface();
        gm->root.addChild(ui);
        ui->layout(320, 240);
        // The background itself, without a panel or a face over the pixels looked at.
        ui->hideAllPanels();
        ui->smileys->visible = false;
    }
    gm->shown = true;
    input.mouseGUIPos.setXY(300, 100);

    window->begin2DPicture();
    gm->draw(&window->renderer());
    // The metal background tinted (50, 50, 100): dark blue.
    Rgba back = window->pixel(200, 120);
    EXPECT_GT(back.b, back.r + 10) << describe(back);
    EXPECT_GE(back.b, 30) << describe(back);
    // Along the bottom 30 rows: the clock at the right end of the taskbar, its metal tinted
    // 128 grey, and the taskbar itself, tinted 89, in the gap between two buttons.
    Rgba clock = window->pixel(300, 5);
    EXPECT_TRUE(colourNear(clock, 102, 102, 102, 25)) << describe(clock);
    Rgba gap = window->pixel(90, 15);
    EXPECT_TRUE(colourNear(gap, 71, 71, 71, 25)) << describe(gap);
    // The glowing logo in the top-left corner is brighter and warmer than the background.
    Rgba logo = window->pixel(40, 205);
    for (Rgba px : window->readPixels(10, 176, 256, 64))
        if (px.r > logo.r)
            logo = px;
    EXPECT_GT(logo.r, 200) << describe(logo);
    EXPECT_GT(logo.r, logo.b + 60) << describe(logo);

    if (const char* keep = std::getenv("BX_KEEP_SCREENSHOTS"))
        window->saveScreenshot(std::string(keep) + "/maininterface.png");
    setGUIManager(nullptr);
}
