#pragma once
#include <vector>

#include "frontend/gui/TransFrame.h"

class Button;
class Clock;
class CutSceneFrame;
class Picture;
class TaskbarListener;

// The whole front end in one full-screen component named "maininterface": the taskbar with its
// buttons and clock, the logo with its glow and the cut-scene viewer, laid out for the window.
class MainInterface : public TransFrame {
public:
    // Needs the renderer (window size) and the GUI manager with its factory.
    MainInterface();
    ~MainInterface() override;

    // Lays out again, then passes the size on to every child.
    void onScreenResize(float w, float h) override;
    // Hides every panel and shows the main menu.
    void reset() override;

    // Prints "MAIN New Res: " with the size and places every part for a w by h window.
    void layout(float w, float h);
    // Clears `visible` on every panel; the focus does not change.
    void hideAllPanels();

    TransFrame* taskbar = nullptr;
    Clock* clock = nullptr;
    Button* mainMenuButton = nullptr;
    Button* optionsButton = nullptr;
    Button* resumeButton = nullptr;
    Picture* logo = nullptr;
    Picture* logoGlow = nullptr;
    CutSceneFrame* cutSceneFrame = nullptr;
    // Owned; the taskbar buttons hold it without owning it.
    TaskbarListener* taskbarListener = nullptr;
    // The menu panels, also children; not owned through this list.
    std::vector<GUIComponent*> panels;
};
