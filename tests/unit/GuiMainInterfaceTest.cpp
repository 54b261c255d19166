#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/input/InputManager.h"
#include "frontend/gui/Button.h"
#include "frontend/gui/Clock.h"
#include "frontend/gui/DefaultGUIFactory.h"
#include "frontend/gui/GUIEnvironment.h"
#include "frontend/gui/GUIManager.h"
#include "frontend/gui/ImageButton.h"
#include "frontend/gui/Picture.h"
#include "frontend/menus/CutSceneFrame.h"
#include "frontend/menus/MainInterface.h"
#include "support/TestFiles.h"
#include "unit/InputRecordingRenderer.h"

namespace {

// The interface as main builds it: made, added to the root of a manager sized to the window,
// laid out once more.
class MainInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        renderer.windowWidth = 800;
        renderer.windowHeight = 600;
        setGUIRenderer(&renderer);
        setGUIInputManager(&input);
        gm.reset(new GUIManager());
        gm->setFactory(new DefaultGUIFactory());
        setGUIManager(gm.get());
        previousSound = guiSound;
        guiSound = nullptr;
        input.setGUIShownFlag(&gm->shown);
        input.setLevelFlags(&levelActive, &levelLoaded);
        input.setCurrentTarget("gui");
        gm->shown = true;
        gm->setScreenSize(800, 600);

        StdoutCapture out;
        ui = new MainInterface();
        gm->root.addChild(ui);
        ui->layout(800, 600);
        startupOutput = out.text();
    }
    void TearDown() override
    {
        gm.reset();
        guiSound = previousSound;
        setGUIManager(nullptr);
        setGUIRenderer(nullptr);
        setGUIInputManager(nullptr);
    }

    // A press and release at a window point with the mouse brought there first; gives what
    // was printed.
    std::string clickAt(float wx, float wy)
    {
        StdoutCapture out;
        input.mouseGUIPos.setXY(wx, 600 - wy);
        gm->mouseMoved(wx, wy, 0, 0);
        gm->mouseMoved(wx, wy, 0, 0);
        gm->mouseDown(wx, wy, 1);
        gm->mouseUp(wx, wy, 1);
        return out.text();
    }

    static void expectCorner(GUIComponent* c, float x, float y, float w, float h, const char* what)
    {
        ASSERT_NE(nullptr, c) << what;
        EXPECT_FLOAT_EQ(x, c->x) << what;
        EXPECT_FLOAT_EQ(y, c->y) << what;
        EXPECT_FLOAT_EQ(w, c->w) << what;
        EXPECT_FLOAT_EQ(h, c->h) << what;
    }

    InputRecordingRenderer renderer;
    InputManager input;
    std::unique_ptr<GUIManager> gm;
    ISound* previousSound = nullptr;
    bool levelActive = false;
    bool levelLoaded = false;
    MainInterface* ui = nullptr;
    std::string startupOutput;
};

} // namespace

TEST_F(MainInterfaceTest, PrintsTheNewSizeAtConstructionAndAtEveryLayout)
{
    EXPECT_EQ("MAIN New Res: 800 , 600\nMAIN New Res: 800 , 600\n", startupOutput);
    StdoutCapture out;
    gm->setScreenSize(1024, 768);
    EXPECT_EQ("MAIN New Res: 1024 , 768\n", out.text());
}

TEST_F(MainInterfaceTest, LaysEverythingOutForAn800By600Window)
{
    EXPECT_EQ(ui, gm->findComponent("maininterface"));
    EXPECT_EQ("Main Interface", ui->title);
    EXPECT_FALSE(ui->raiseOnFocus);
    EXPECT_FALSE(ui->bevel);
    EXPECT_EQ("data/images/techbase.png", ui->image);
    expectCorner(ui, 0, 600, 800, 600, "interface");
    expectCorner(ui->taskbar, 0, 30, 800, 30, "taskbar");
    expectCorner(ui->clock, 710, 30, 90, 30, "clock");
    expectCorner(ui->mainMenuButton, 0, 30, 90, 30, "main menu button");
    expectCorner(ui->optionsButton, 91, 30, 90, 30, "options button");
    expectCorner(ui->resumeButton, 182, 30, 110, 30, "resume button");
    expectCorner(ui->logo, 10, 590, 256, 64, "logo");
    expectCorner(ui->logoGlow, 10, 590, 256, 64, "glow, laid exactly over the logo");
    expectCorner(ui->cutSceneFrame, 0, 600, 800, 600, "cut-scene viewer");

    EXPECT_EQ("Main Menu", ui->mainMenuButton->label);
    EXPECT_EQ("mainmenu", ui->mainMenuButton->command);
    EXPECT_EQ("Options", ui->optionsButton->label);
    EXPECT_EQ("options", ui->optionsButton->command);
    EXPECT_EQ("Resume Game", ui->resumeButton->label);
    EXPECT_EQ("resume", ui->resumeButton->command);
    EXPECT_EQ("data/gui/brontavurexlogo.png", ui->logo->image);
    EXPECT_TRUE(ui->logo->additive);
    EXPECT_FLOAT_EQ(150, ui->logoGlow->colour.a);

    // Back to front: viewer, glow, logo, taskbar.
    EXPECT_EQ((std::vector<GUIComponent*>{ui->taskbar, ui->logo, ui->logoGlow, ui->cutSceneFrame}), ui->children);
    EXPECT_FALSE(ui->cutSceneFrame->visible);
    EXPECT_EQ(ui->cutSceneFrame, gm->findComponent("cutscene"));
    // Nothing has been focused yet.
    EXPECT_EQ(&gm->root, gm->focused);
}

TEST_F(MainInterfaceTest, FollowsANewWindowSize)
{
    {
        StdoutCapture quiet;
        gm->setScreenSize(1024, 768);
    }
    expectCorner(ui, 0, 768, 1024, 768, "interface");
    expectCorner(ui->taskbar, 0, 30, 1024, 30, "taskbar");
    expectCorner(ui->clock, 934, 30, 90, 30, "clock");
    expectCorner(ui->resumeButton, 182, 30, 110, 30, "resume button");
    expectCorner(ui->logo, 10, 758, 256, 64, "logo");
    expectCorner(ui->cutSceneFrame, 0, 768, 1024, 768, "cut-scene viewer");
    // The viewer's own buttons follow it.
    EXPECT_FLOAT_EQ(1024 / 2 + 42, ui->cutSceneFrame->nextButton->x);
    EXPECT_FLOAT_EQ(42, ui->cutSceneFrame->nextButton->y);
}

TEST_F(MainInterfaceTest, ResumeHidesTheGUIOnlyWhileALevelIsLoaded)
{
    // The resume button covers GUI x 182..292, y 0..30: window y 570..600.
    EXPECT_EQ("lolz23: resume\n", clickAt(200, 590));
    EXPECT_TRUE(gm->shown);
    EXPECT_EQ("gui", input.currentTarget);

    levelLoaded = true;
    EXPECT_EQ("lolz23: resume\nHide GUI\n", clickAt(200, 590));
    EXPECT_FALSE(gm->shown);
    EXPECT_TRUE(levelActive);
    EXPECT_EQ("game", input.currentTarget);
}

TEST_F(MainInterfaceTest, TheOtherTaskbarButtonsOnlyReportTheirCommand)
{
    levelLoaded = true;
    EXPECT_EQ("lolz23: mainmenu\n", clickAt(20, 590));
    EXPECT_EQ("lolz23: options\n", clickAt(100, 590));
    EXPECT_TRUE(gm->shown);
}

TEST_F(MainInterfaceTest, EscapeFromTheInterfaceReachesTheRoot)
{
    levelLoaded = true;
    clickAt(400, 300); // the background: the interface takes the focus without being raised
    ASSERT_EQ(ui, gm->focused);
    {
        StdoutCapture quiet;
        gm->keyDown(27, 27, "ESCAPE");
    }
    EXPECT_FALSE(gm->shown);
}
