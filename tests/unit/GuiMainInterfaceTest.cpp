/*
 * Builds the whole main interface at 800 by 600 on a recording renderer and checks its layout, its
 * panels and the way clicks and ESCAPE move between them. Clicks enter through the GUI manager at
 * window points, and their effects are read from the printed commands, the panels' visibility, the
 * focused component and the manager's shown flag. The input manager holds pointers to that flag
 * and to the fixture's two level flags, so a test loads a level just by setting levelLoaded. GUI y
 * grows upwards from the bottom edge, so it is 600 minus window y at this size.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/input/InputManager.h"
#include "frontend/gui/Button.h"
#include "frontend/gui/Clock.h"
#include "frontend/gui/Frame.h"
#include "frontend/gui/DefaultGUIFactory.h"
#include "frontend/gui/GUIEnvironment.h"
#include "frontend/gui/GUIManager.h"
#include "frontend/gui/ImageButton.h"
#include "frontend/gui/Picture.h"
#include "frontend/menus/BouncingSmileys.h"
#include "frontend/menus/CutSceneFrame.h"
#include "frontend/menus/MainInterface.h"
#include "frontend/menus/ControlsMenu.h"
#include "frontend/menus/LoadGameMenu.h"
#include "frontend/menus/MainMenu.h"
#include "frontend/menus/NewAdventureMenu.h"
#include "frontend/menus/SoundMenu.h"
#include "frontend/menus/VideoMenu.h"
#include "frontend/menus/OptionsMenu.h"
#include "core/app/Game.h"
#include "support/TestFiles.h"
#include "unit/InputRecordingRenderer.h"

namespace {

// The interface as main builds it: made, added to the root of a manager sized to the window,
// laid out once more.
class MainInterfaceTest : public ::testing::Test {
protected:
    // The order matters: the renderer and input manager are set before the GUI manager is made,
    // and the factory and the global manager pointer are in place before the interface builds its
    // widgets. The screen size is set before the interface exists, so the captured output holds
    // just the constructor's layout and the explicit one.
    void SetUp() override
    {
        renderer.windowWidth = 800;
        renderer.windowHeight = 600;
        setGUIRenderer(&renderer);
        setGUIInputManager(&input);
        gm.reset(new GUIManager());
        gm->setFactory(new DefaultGUIFactory());
        setGUIManager(gm.get());
        // guiSound is a global that outlasts this fixture, so the old value is kept for TearDown,
        // and the clicks here run without a sound device.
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
    // The manager and its widgets go first, while the renderer and input pointers are still set,
    // and only then are the globals cleared. Otherwise the next test could meet pointers to this
    // fixture's members.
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
        // The pointer position is kept in GUI coordinates and the events carry window ones, so
        // both are set to the same place. The flip uses a fixed 600, so this helper fits only
        // tests that keep the window 600 high.
        StdoutCapture out;
        input.mouseGUIPos.setXY(wx, 600 - wy);
        gm->mouseMoved(wx, wy, 0, 0);
        gm->mouseMoved(wx, wy, 0, 0);
        gm->mouseDown(wx, wy, 1);
        gm->mouseUp(wx, wy, 1);
        return out.text();
    }

    // y is the top edge, so the component reaches down to y - h. The ASSERT ends only this helper
    // when the component is null: it keeps the lines below from reading it, and the calling test
    // goes on.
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

// A change of the manager's screen size lays the interface out again by itself, so it prints one
// more line without a call to layout.
TEST_F(MainInterfaceTest, PrintsTheNewSizeAtConstructionAndAtEveryLayout)
{
    EXPECT_EQ("MAIN New Res: 800 , 600\nMAIN New Res: 800 , 600\n", startupOutput);
    StdoutCapture out;
    gm->setScreenSize(1024, 768);
    EXPECT_EQ("MAIN New Res: 1024 , 768\n", out.text());
}

// The taskbar is 30 high along the bottom, so its top is at y 30, and the faces get the remaining
// 570. The clock hangs on the right edge at 800 - 90 = 710, while the buttons run from the left
// with a one-pixel gap: 0, 91, 182.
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

    // Back to front: viewer, faces, glow, logo, the panels, taskbar.
    EXPECT_EQ((std::vector<GUIComponent*>{ui->taskbar, ui->mainMenu, ui->loadGameMenu, ui->newAdventureMenu,
                                          ui->optionsMenu, ui->videoMenu, ui->soundMenu, ui->controlsMenu, ui->logo,
                                          ui->logoGlow, ui->smileys, ui->cutSceneFrame}),
              ui->children);
    EXPECT_FALSE(ui->cutSceneFrame->visible);
    // The panels, centred with whole-number halves.
    expectCorner(ui->mainMenu, 300, 500, 200, 400, "main menu");
    // The panels are centred on the whole window, not on the part above the taskbar. Load game is
    // at x (800 - 550) / 2 = 125. The options panel is 215 wide, whose half is taken as 107, so it
    // stands at 400 - 107 = 293. The controls panel is 420 high, so its top is at 300 + 210 = 510.
    expectCorner(ui->loadGameMenu, 125, 500, 550, 400, "load game");
    expectCorner(ui->newAdventureMenu, 110, 500, 580, 400, "new adventure");
    expectCorner(ui->optionsMenu, 293, 500, 215, 400, "options");
    expectCorner(ui->videoMenu, 293, 500, 215, 400, "video");
    expectCorner(ui->soundMenu, 225, 500, 350, 400, "sound");
    expectCorner(ui->controlsMenu, 110, 510, 580, 420, "controls");
    expectCorner(ui->smileys, 0, 600, 800, 570, "faces");
    EXPECT_EQ(50u, ui->smileys->sprites.size());
    // At start the main menu is the one panel shown.
    for (Frame* panel : ui->panels)
        EXPECT_EQ(panel == ui->mainMenu, panel->visible) << panel->title;
    EXPECT_EQ(ui->cutSceneFrame, gm->findComponent("cutscene"));
    // Nothing has been focused yet.
    EXPECT_EQ(&gm->root, gm->focused);
}

// What hangs on the right or top edge moves with it: the clock goes to 1024 - 90 = 934 and the
// logo to 768 - 10 = 758. The taskbar buttons are laid out from the left and keep their places.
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

    // The input manager reads this flag through the pointer it got in SetUp, so the same click now
    // hides the GUI, marks the level active and hands the input to the game.
    levelLoaded = true;
    EXPECT_EQ("lolz23: resume\nHide GUI\n", clickAt(200, 590));
    EXPECT_FALSE(gm->shown);
    EXPECT_TRUE(levelActive);
    EXPECT_EQ("game", input.currentTarget);
}

// A panel opened from the taskbar has no returnTo, so closing it leaves the bare interface instead
// of another menu. A level is loaded here because the ESCAPE after that can hide the GUI only
// then.
TEST_F(MainInterfaceTest, TheTaskbarShowsTheMenusWithoutAPanelToReturnTo)
{
    levelLoaded = true;
    EXPECT_EQ("lolz23: options\n", clickAt(100, 590));
    EXPECT_TRUE(ui->optionsMenu->visible);
    EXPECT_FALSE(ui->mainMenu->visible);
    EXPECT_EQ(nullptr, ui->optionsMenu->returnTo);
    EXPECT_EQ(ui->optionsMenu, gm->focused);
    // The children are kept front to back, so index 0 is the one on top.
    EXPECT_EQ(ui->optionsMenu, ui->children[0]) << "in front of the taskbar";

    // Closing it leaves no panel and the interface focused; the next ESCAPE hides the GUI.
    gm->keyDown(27, 27, "ESCAPE");
    for (Frame* panel : ui->panels)
        EXPECT_FALSE(panel->visible) << panel->title;
    EXPECT_EQ(ui, gm->focused);
    EXPECT_TRUE(gm->shown);
    {
        StdoutCapture quiet;
        gm->keyDown(27, 27, "ESCAPE");
    }
    EXPECT_FALSE(gm->shown);

    // Shown again by the flag alone, without onActivate, so the main menu that appears below can
    // only come from the click.
    gm->shown = true;
    EXPECT_EQ("lolz23: mainmenu\n", clickAt(20, 590));
    EXPECT_TRUE(ui->mainMenu->visible);
    EXPECT_EQ(ui->mainMenu, gm->focused);
}

// Opening a panel hides the one before it and remembers it in returnTo. Main menu, options and
// video thus form a chain, which ESCAPE unwinds one link at a time. The printed prefix differs
// with the menu that handled the click: none for the main menu, "lolz: " for the options menu.
TEST_F(MainInterfaceTest, EachPanelClosesBackToTheMenuThatOpenedIt)
{
    levelLoaded = true;
    // The main menu's "Options" (window 400, 235), then the options menu's "Video" (400, 155).
    EXPECT_EQ("options\n", clickAt(400, 235));
    ASSERT_TRUE(ui->optionsMenu->visible);
    EXPECT_EQ(ui->mainMenu, ui->optionsMenu->returnTo);
    EXPECT_EQ("lolz: video\n", clickAt(400, 155));
    ASSERT_TRUE(ui->videoMenu->visible);
    EXPECT_EQ(ui->optionsMenu, ui->videoMenu->returnTo);
    EXPECT_FALSE(ui->optionsMenu->visible);

    // What is left on screen after each ESCAPE: options, then the main menu, then nothing. In the
    // null case no panel matches, so all must be hidden, and the focus is expected on the
    // interface itself.
    const struct {
        GUIComponent* shownAfter;
    } escapes[] = {{ui->optionsMenu}, {ui->mainMenu}, {nullptr}};
    for (const auto& step : escapes) {
        gm->keyDown(27, 27, "ESCAPE");
        for (Frame* panel : ui->panels)
            EXPECT_EQ(panel == step.shownAfter, panel->visible) << panel->title;
        EXPECT_EQ(step.shownAfter ? step.shownAfter : ui, gm->focused);
    }
    {
        StdoutCapture quiet;
        gm->keyDown(27, 27, "ESCAPE");
    }
    EXPECT_FALSE(gm->shown) << "the fourth ESCAPE reaches the root";
}

// The buttons are 40 pixels apart, centred at GUI y 445, 405, 365 and 325, and the table turns
// these into window points.
TEST_F(MainInterfaceTest, TheMainMenuOpensItsPanelsAndExitQuits)
{
    const struct {
        float y;
        const char* printed;
        GUIComponent* panel;
    } buttons[] = {
        {600 - 445, "newgame\n", ui->newAdventureMenu},
        {600 - 405, "continuegame\n", ui->loadGameMenu},
        {600 - 365, "options\n", ui->optionsMenu},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.printed);
        // Each round starts again from the main menu alone, since the round before left another
        // panel in its place.
        ui->reset();
        // Position 0 means that the output starts with the command. The panel being opened may
        // print more after it, so the whole text is not compared.
        EXPECT_EQ(0u, clickAt(400, b.y).find(b.printed));
        EXPECT_TRUE(b.panel->visible);
        EXPECT_FALSE(ui->mainMenu->visible);
        EXPECT_EQ(ui->mainMenu, dynamic_cast<Frame*>(b.panel)->returnTo);
        EXPECT_EQ(b.panel, gm->focused);
    }

    ui->reset();
    // gameInstance is shared by the whole test program. The check makes sure that the click is
    // what sets the quitting flag, and the flag is put back at the end for the tests that follow.
    ASSERT_FALSE(gameInstance.isQuitting());
    EXPECT_EQ("", clickAt(400, 600 - 325));
    EXPECT_TRUE(gameInstance.isQuitting());
    gameInstance.setQuitting(false);
}

TEST_F(MainInterfaceTest, ADraggedPanelComesBackAtItsPlaceAndResumeWithoutALevelKeepsTheGUI)
{
    // Drag the main menu by its title bar.
    clickAt(350, 115);
    // A drag needs the button held between two events, which clickAt does not do, so the events
    // are sent one by one. The last two arguments of mouseMoved are the motion since the press, in
    // window pixels.
    input.mouseGUIPos.setXY(350, 600 - 115);
    gm->mouseDown(350, 115, 1);
    gm->mouseMoved(250, 215, -100, 100);
    gm->mouseUp(250, 215, 1);
    // Without this the checks after reset would also pass if the drag had moved nothing.
    ASSERT_NE(300, ui->mainMenu->x);
    ui->reset();
    EXPECT_FLOAT_EQ(300, ui->mainMenu->x);
    EXPECT_FLOAT_EQ(500, ui->mainMenu->y);

    // With no level to go back to, resume still closes all the panels but leaves the GUI up, with
    // the taskbar there to open them again.
    EXPECT_EQ("lolz23: resume\n", clickAt(200, 590));
    for (Frame* panel : ui->panels)
        EXPECT_FALSE(panel->visible) << panel->title;
    EXPECT_TRUE(gm->shown);
    EXPECT_TRUE(ui->taskbar->visible);
}

// Hiding the GUI leaves the resume button's hover flag set, and no mouse event reaches the widgets
// in the meantime. onActivate has to work the hover out again from the stored pointer position:
// GUI (20, 15) lies on the main menu button, which covers x 0 to 90.
TEST_F(MainInterfaceTest, TheTaskbarHighlightFollowsThePointerWhenTheMenuComesBack)
{
    levelLoaded = true;
    clickAt(200, 590);
    ASSERT_FALSE(gm->shown);
    ASSERT_TRUE(ui->resumeButton->hover) << "the pointer was on it";
    // The pointer moves on while the game has the input, then the GUI comes up again.
    input.mouseGUIPos.setXY(20, 15);
    gm->shown = true;
    gm->onActivate();
    EXPECT_FALSE(ui->resumeButton->hover);
    EXPECT_TRUE(ui->mainMenuButton->hover);
    EXPECT_FALSE(ui->optionsButton->hover);
    EXPECT_TRUE(ui->mainMenu->visible);
}

TEST_F(MainInterfaceTest, EscapeFromTheInterfaceReachesTheRoot)
{
    levelLoaded = true;
    ui->hideAllPanels();
    // Between the faces: the interface takes the focus without being raised.
    ui->smileys->visible = false;
    // With the panels and the faces hidden, nothing visible covers the middle of the window, so
    // the click falls through to the interface.
    clickAt(400, 300);
    ASSERT_EQ(ui, gm->focused);
    {
        StdoutCapture quiet;
        gm->keyDown(27, 27, "ESCAPE");
    }
    EXPECT_FALSE(gm->shown);
}

// In the smallest window the game opens, and in odd sizes above it, every panel stands whole
// inside the window above the taskbar: at 320 x 240 the main menu's title and first button
// were out of sight, and no other panel could be used at all.
TEST_F(MainInterfaceTest, EveryPanelFitsTheSmallestWindowAndOddSizesAboveIt)
{
    struct Size {
        int w, h;
    };
    // The sizes are applied in turn to one interface, so a panel shrunk for a small window must
    // also come right when the window grows, and the other way round. The odd widths and heights
    // test the rounding of the halves.
    const Size sizes[] = {{smallestWindowWidth, smallestWindowHeight}, {641, 481}, {800, 480}, {640, 1200}, {1023, 767}};
    for (const Size& size : sizes) {
        {
            StdoutCapture quiet;
            gm->setScreenSize(static_cast<float>(size.w), static_cast<float>(size.h));
        }
        const Frame* panels[] = {ui->mainMenu, ui->loadGameMenu, ui->newAdventureMenu, ui->optionsMenu,
                                 ui->videoMenu,  ui->soundMenu,    ui->controlsMenu};
        for (const Frame* panel : panels) {
            const std::string what = panel->title + " at " + std::to_string(size.w) + "x" + std::to_string(size.h);
            EXPECT_GE(panel->x, 0) << what;
            EXPECT_LE(panel->x + panel->w, size.w) << what;
            EXPECT_LE(panel->y, size.h) << what;
            // Both values are heights above the bottom edge: the panel's lower edge must not be
            // below the taskbar's top. Equal is allowed, as the two then touch without
            // overlapping.
            EXPECT_GE(panel->y - panel->h, ui->taskbar->y) << what;
        }
    }
}

// Before any level is loaded ESCAPE closes the main menu, and the GUI cannot hide: the next
// ESCAPE brings the menu back instead of leaving the player before an empty screen.
TEST_F(MainInterfaceTest, WithoutALevelEscapeBringsTheMainMenuBack)
{
    StdoutCapture quiet;
    ui->reset();
    ASSERT_TRUE(ui->mainMenu->visible);
    ASSERT_EQ(ui->mainMenu, gm->focused);
    gm->keyDown(27, 27, "ESCAPE");
    EXPECT_FALSE(ui->mainMenu->visible);
    EXPECT_EQ(ui, gm->focused);
    // The interface has the focus now, so this ESCAPE is its own to handle: with no level loaded
    // it shows the main menu again and gives it the focus.
    gm->keyDown(27, 27, "ESCAPE");
    EXPECT_TRUE(gm->shown);
    EXPECT_TRUE(ui->mainMenu->visible);
    EXPECT_EQ(ui->mainMenu, gm->focused);

    // Other keys leave the interface as it is.
    gm->keyDown(27, 27, "ESCAPE");
    gm->keyDown('a', 'a', "a");
    EXPECT_FALSE(ui->mainMenu->visible);

    // With a level loaded ESCAPE hides the GUI, as before.
    levelLoaded = true;
    // The menu is already closed, so one ESCAPE is enough to hide the GUI, and the menu must not
    // come back on the way.
    gm->keyDown(27, 27, "ESCAPE");
    EXPECT_FALSE(gm->shown);
    EXPECT_FALSE(ui->mainMenu->visible);
}
