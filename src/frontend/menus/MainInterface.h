#pragma once
#include <vector>

#include "frontend/gui/TransFrame.h"

class BouncingSmileys;
class Button;
class Clock;
class ControlsMenu;
class CutSceneFrame;
class Frame;
class LoadGameMenu;
class MainMenu;
class NewAdventureMenu;
class OptionsMenu;
class Picture;
class SoundMenu;
class TaskbarListener;
class VideoMenu;

// The whole front end in one full-screen component named "maininterface": the taskbar with its
// buttons and clock, the seven menu panels, the logo with its glow, the bouncing faces and the
// cut-scene viewer, laid out for the window. One panel is shown at a time.
class MainInterface : public TransFrame {
public:
    // Needs the renderer (window size) and the GUI manager with its factory.
    MainInterface();
    ~MainInterface() override;

    // Lays out again, then passes the size on to every child.
    void onScreenResize(float w, float h) override;
    // Hides every panel and shows the main menu.
    void reset() override;
    // ESCAPE that reaches the interface hides the GUI while a level is loaded; with none to go
    // back to, it brings the main menu back.
    void keyDown(int sdlKey, int unicode, const std::string& keyName) override;

    // Prints "MAIN New Res: " with the size and places every part for a w by h window.
    void layout(float w, float h);
    // Clears `visible` on every panel; the focus does not change.
    void hideAllPanels();
    // Hides the other panels and shows this one in front at its laid-out place, refreshed and
    // focused; closing it shows returnTo again (null: no panel).
    void showPanel(GUIComponent* panel, GUIComponent* returnTo);
    // Each taskbar button is highlighted exactly when the pointer is over it.
    void updateTaskbarHover();

    TransFrame* taskbar = nullptr;
    Clock* clock = nullptr;
    Button* mainMenuButton = nullptr;
    Button* optionsButton = nullptr;
    Button* resumeButton = nullptr;
    MainMenu* mainMenu = nullptr;
    LoadGameMenu* loadGameMenu = nullptr;
    NewAdventureMenu* newAdventureMenu = nullptr;
    OptionsMenu* optionsMenu = nullptr;
    VideoMenu* videoMenu = nullptr;
    SoundMenu* soundMenu = nullptr;
    ControlsMenu* controlsMenu = nullptr;
    Picture* logo = nullptr;
    Picture* logoGlow = nullptr;
    BouncingSmileys* smileys = nullptr;
    CutSceneFrame* cutSceneFrame = nullptr;
    // Owned; the taskbar buttons hold it without owning it.
    TaskbarListener* taskbarListener = nullptr;
    // The menu panels, also children; not owned through this list.
    std::vector<Frame*> panels;
};
