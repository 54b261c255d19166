/*
 * Builds the menu screen with its taskbar, seven panels, logo, bouncing background and cut-scene
 * viewer, and decides what is in front. The constructor creates and connects the widgets, then
 * layout gives them their final places, as it does again on every resize. showPanel brings up one
 * panel and hides the rest, while reset leads back to the main menu or keeps an open cut-scene in
 * front. The panels list drives the hiding and the ESCAPE test; the cut-scene viewer is not in it
 * and is checked separately.
 */
#include "frontend/menus/MainInterface.h"

#include <iostream>
#include <memory>

#include "core/resources/FileOps.h"
#include "frontend/gui/Button.h"
#include "frontend/gui/Clock.h"
#include "frontend/gui/DefaultGUIFactory.h"
#include "frontend/gui/GUIEnvironment.h"
#include "frontend/gui/GUIManager.h"
#include "frontend/gui/Picture.h"
#include "core/input/InputManager.h"
#include "frontend/menus/BouncingSmileys.h"
#include "frontend/menus/ControlsMenu.h"
#include "frontend/menus/CutSceneFrame.h"
#include "frontend/menus/LoadGameMenu.h"
#include "frontend/menus/MainMenu.h"
#include "frontend/menus/NewAdventureMenu.h"
#include "frontend/menus/OptionsMenu.h"
#include "frontend/menus/SoundMenu.h"
#include "frontend/menus/VideoMenu.h"
#include "frontend/menus/TaskbarListener.h"
#include "presentation/render/IRenderer.h"

MainInterface::MainInterface()
{
    // Without a renderer the screen counts as 0 by 0, and the places are only right after a later
    // onScreenResize.
    IRenderer* r = guiRenderer();
    float W = r ? static_cast<float>(r->screenWidth()) : 0.0f;
    float H = r ? static_cast<float>(r->screenHeight()) : 0.0f;

    GUIManager* manager = guiManager();
    IGUIFactory* factory = manager ? manager->getFactory() : nullptr;
    // Without an installed factory the widgets are made directly rather than not at all.
    std::unique_ptr<IGUIFactory> ownFactory;
    if (!factory) {
        ownFactory.reset(new DefaultGUIFactory());
        factory = ownFactory.get();
    }

    setName("maininterface");
    title = "Main Interface";
    colour.setRGBA(50, 50, 100, 255);
    filled = true;
    textured = true;
    image = "data/images/techbase.png";
    bevel = false;
    setPosition(0, 0);
    setSize(W, H);

    taskbarListener = new TaskbarListener();
    raiseOnFocus = false;

    taskbar = new TransFrame();
    // Places in this constructor are offsets from the parent's top-left corner with y down; layout
    // works from the parent's x and y with y up.
    taskbar->setBounds(0, H - 30, W, 30);
    taskbar->textured = true;
    taskbar->image = "data/gui/bg.png";
    taskbar->colour.setRGB(89, 89, 89);
    taskbar->bevel = true;
    addChild(taskbar);

    clock = factory->createClock();
    clock->setBounds(W - 90, 0, 90, 30);
    taskbar->addChild(clock);

    struct TaskbarButton {
        Button** field;
        float x, w;
        const char* label;
        const char* command;
    };
    // One pixel separates neighbours: the first button covers 0 to 90, the second starts at 91 and
    // ends at 181, the third starts at 182. layout repeats these numbers, so a change here needs
    // the same change there.
    const TaskbarButton buttons[] = {
        {&mainMenuButton, 0, 90, "Main Menu", "mainmenu"},
        {&optionsButton, 91, 90, "Options", "options"},
        {&resumeButton, 182, 110, "Resume Game", "resume"},
    };
    for (const TaskbarButton& tb : buttons) {
        Button* b = factory->createButton();
        b->setBounds(tb.x, 0, tb.w, 30);
        b->label = tb.label;
        b->command = tb.command;
        b->addActionListener(taskbarListener);
        taskbar->addChild(b);
        *tb.field = b;
    }

    // Every panel starts at the main menu's place; the layout centres each one.
    const float cx = static_cast<float>(static_cast<int>(W / 2));
    const float cy = static_cast<float>(static_cast<int>(H / 2));
    mainMenu = new MainMenu();
    mainMenu->visible = true;
    mainMenu->setBounds(cx - 100, cy - 200, 200, 400);
    addChild(mainMenu);

    // Panels other than the main menu start hidden and wait for showPanel.
    auto addPanel = [&](Frame* panel, float pw, float ph) {
        panel->visible = false;
        panel->setBounds(cx - 100, cy - 200, pw, ph);
        addChild(panel);
    };
    // Each menu is handed the panels below it: the main menu gets load, new adventure and options,
    // and the options menu gets video, sound and controls.
    loadGameMenu = new LoadGameMenu();
    mainMenu->loadGameMenu = loadGameMenu;
    addPanel(loadGameMenu, 550, 400);
    newAdventureMenu = new NewAdventureMenu();
    mainMenu->newAdventureMenu = newAdventureMenu;
    addPanel(newAdventureMenu, 580, 400);
    optionsMenu = new OptionsMenu();
    mainMenu->optionsMenu = optionsMenu;
    addPanel(optionsMenu, 215, 400);
    videoMenu = new VideoMenu();
    optionsMenu->videoMenu = videoMenu;
    addPanel(videoMenu, 215, 400);
    soundMenu = new SoundMenu();
    optionsMenu->soundMenu = soundMenu;
    addPanel(soundMenu, 350, 400);
    controlsMenu = new ControlsMenu();
    optionsMenu->controlsMenu = controlsMenu;
    addPanel(controlsMenu, 580, 420);

    logo = factory->createPicture();
    logo->raiseOnFocus = false;
    logo->setBounds(10, 10, 256, 64);
    logo->image = toNativePath("data/gui/brontavurexlogo.png");
    logo->colour.setRGBA(255, 255, 255, 255);
    logo->additive = true;
    addChild(logo);

    logoGlow = factory->createPicture();
    logoGlow->raiseOnFocus = false;
    // This size lasts only until the layout call below, which gives the glow the same 256 by 64 as
    // the logo.
    logoGlow->setBounds(10, 10, 512, 128);
    logoGlow->image = toNativePath("data/gui/brontavurexlogo_glow.png");
    logoGlow->colour.setRGBA(255, 255, 255, 150);
    logoGlow->additive = true;
    addChild(logoGlow);

    smileys = new BouncingSmileys();
    smileys->setBounds(0, 0, W, H - 30);
    smileys->onShow();
    smileys->raiseOnFocus = false;
    addChild(smileys);

    cutSceneFrame = new CutSceneFrame();
    cutSceneFrame->visible = false;
    cutSceneFrame->setBounds(0, 0, W, H);
    addChild(cutSceneFrame);

    // layout uses the widget pointers without null checks, so it has to come after the last of
    // them is created. It does not read the panels list, which can be filled afterwards.
    layout(W, H);
    panels = {mainMenu, loadGameMenu, newAdventureMenu, optionsMenu, videoMenu, soundMenu, controlsMenu};
}

MainInterface::~MainInterface()
{
    // Only the listener is deleted here; clearing the list drops pointers and destroys no panel.
    delete taskbarListener;
    taskbarListener = nullptr;
    panels.clear();
}

void MainInterface::onScreenResize(float sw, float sh)
{
    layout(sw, sh);
    GUIComponent::onScreenResize(sw, sh);
}

// The viewer hides itself before it calls this at the end of a scene, so that call falls through
// to the main menu. A scene still open is raised and focused directly, without showPanel and its
// onShow.
void MainInterface::reset()
{
    // An open cut-scene stays in front with the keys: the console opened and closed over it
    // must not leave the main menu on top of the scene. Coming back from play, a level was
    // loaded since the scene opened (from the console), so the scene is over.
    InputManager* input = guiInputManager();
    if (cutSceneFrame && cutSceneFrame->visible && input && input->previousTarget == "game")
        cutSceneFrame->visible = false;
    if (cutSceneFrame && cutSceneFrame->visible) {
        hideAllPanels();
        bringToFront(cutSceneFrame);
        if (GUIManager* manager = guiManager())
            manager->setFocus(cutSceneFrame);
        updateTaskbarHover();
        return;
    }
    showPanel(mainMenu, nullptr);
    updateTaskbarHover();
}

void MainInterface::keyDown(int sdlKey, int unicode, const std::string& keyName)
{
    // The base class handles the key first, so the checks below see which panels are still visible
    // after ESCAPE has had its effect.
    TransFrame::keyDown(sdlKey, unicode, keyName);
    if (keyName != "ESCAPE")
        return;
    // ESCAPE on the main menu closes it; without a level the GUI cannot hide, and the player
    // was left before an empty screen that no key could bring the menu back to.
    GUIManager* manager = guiManager();
    if (!manager || !manager->shown)
        return;
    // One visible panel is enough for the player to go on with, so nothing is reset.
    for (Frame* panel : panels) {
        if (panel->visible)
            return;
    }
    if (cutSceneFrame && cutSceneFrame->visible)
        return;
    reset();
}

void MainInterface::layout(float lw, float lh)
{
    std::cout << "MAIN New Res: " << lw << " , " << lh << std::endl;
    // Comes first because the places below are computed from this component's own x and y.
    setBounds(x, y, lw, lh);
    // With a height of 600 the bar's top edge lies 570 below y, which leaves 30 for the bar; the
    // smileys get the 570 above it.
    taskbar->setBounds(x, y - (lh - 30), lw, 30);
    smileys->setBounds(x, y, lw, lh - 30);
    cutSceneFrame->setBounds(x, y, lw, lh);
    logo->setBounds(x + 10, y - 10, 256, 64);
    logoGlow->setBounds(x + 10, y - 10, 256, 64);

    const float cx = static_cast<float>(static_cast<int>(lw / 2));
    const float cy = static_cast<float>(static_cast<int>(lh / 2));
    struct Place {
        Frame* panel;
        float w, h;
    };
    // These sizes replace the ones given in the constructor, so a panel's size has to be changed
    // here to last.
    const Place places[] = {
        {mainMenu, 200, 400},     {loadGameMenu, 550, 400}, {newAdventureMenu, 580, 400}, {optionsMenu, 215, 400},
        {videoMenu, 215, 400},    {soundMenu, 350, 400},    {controlsMenu, 580, 420},
    };
    for (const Place& place : places) {
        // Whole-number halves: the 215-pixel panels sit 107 left of the centre.
        const float px = x + (cx - static_cast<float>(static_cast<int>(place.w) / 2));
        // A 420-high panel on a 600-high screen starts 300 - 210 = 90 below the top edge.
        const float py = y - (cy - static_cast<float>(static_cast<int>(place.h) / 2));
        // showPanel calls restorePosition, so the saved place has to follow the new screen size
        // along with the bounds.
        place.panel->savedPosition.setXYZ(px, py, 0);
        place.panel->setBounds(px, py, place.w, place.h);
    }

    // Read after the taskbar was moved above; its buttons and clock are placed from its new
    // corner.
    float tx = taskbar->x;
    float ty = taskbar->y;
    clock->setBounds(tx + lw - 90, ty, 90, 30);
    mainMenuButton->setBounds(tx, ty, 90, 30);
    optionsButton->setBounds(tx + 91, ty, 90, 30);
    resumeButton->setBounds(tx + 182, ty, 110, 30);
}

// Changes visibility only. Focus stays where it was, so reset and showPanel set it themselves
// afterwards.
void MainInterface::hideAllPanels()
{
    for (Frame* panel : panels)
        panel->visible = false;
}

// A null panel leaves the current one showing. The back target is overwritten on every call, so a
// panel does not keep the one from an earlier visit; reset passes null for the main menu.
void MainInterface::showPanel(GUIComponent* panel, GUIComponent* back)
{
    if (!panel)
        return;
    hideAllPanels();
    bringToFront(panel);
    // A component that is not a Frame is still shown and focused, but has no back target or saved
    // position.
    Frame* frame = dynamic_cast<Frame*>(panel);
    if (frame)
        frame->returnTo = back;
    panel->visible = true;
    if (frame)
        frame->restorePosition();
    panel->onShow();
    if (GUIManager* manager = guiManager())
        manager->setFocus(panel);
}

// Sends each taskbar button either an enter or a leave, whatever its state was before. With the
// pointer on the bar 95 pixels from its left edge, the options button is entered and the other two
// are left.
void MainInterface::updateTaskbarHover()
{
    InputManager* input = guiInputManager();
    if (!input)
        return;
    const Vector pointer = *input->getMouseGUIPos();
    // The pointer may have moved while the GUI was hidden and got no motion events.
    for (Button* b : {mainMenuButton, optionsButton, resumeButton}) {
        if (b->contains(pointer.x, pointer.y))
            b->mouseEnter();
        else
            b->mouseLeave();
    }
}
