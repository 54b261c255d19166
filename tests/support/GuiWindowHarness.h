#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/input/GameInput.h"
#include "core/input/InputManager.h"
#include "frontend/gui/GUIManager.h"
#include "support/NullSound.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

class ImageFontRenderer;

// Remembers every file the GUI plays, in order.
class PlayedFiles : public NullSound {
public:
    int playFile(const std::string& path, int, int) override
    {
        played.push_back(path);
        return 1;
    }
    std::vector<std::string> played;
};

// The GUI as the game runs it: a real window with the renderer and its fonts, the input manager
// reading the shipped key names and handing SDL events to the GUI manager as target "gui",
// and a gameplay input whose key binds the widgets edit. Works in a scratch copy of game/.
// Positions are window pixels (y downwards); the GUI point of window (x, y) is (x, height - y).
class GuiWindowHarness {
public:
    explicit GuiWindowHarness(int width = 640, int height = 480);
    ~GuiWindowHarness();
    GuiWindowHarness(const GuiWindowHarness&) = delete;
    GuiWindowHarness& operator=(const GuiWindowHarness&) = delete;

    bool ok() const { return opened; }
    const std::string& error() const { return failure; }

    // The mouse goes to (x, y) in one motion event, then a still one lets hover catch up (the
    // manager hit-tests where the previous motion left the cursor).
    void moveTo(int x, int y);
    // A single motion event: the manager still believes the mouse is where it was before.
    void jumpTo(int x, int y);
    // One motion event by (dx, dy) from where the mouse is, then the still one.
    void moveBy(int dx, int dy);
    void press(int button = 1);
    void release(int button = 1);
    void clickAt(int x, int y, int button = 1);
    // A key press and its release, with SDL modifier bits (KMOD_...).
    void tap(int sym, int unicode = 0, int mod = 0);
    // Black picture, 2-D mode, the GUI and the cursor drawn.
    void drawGUI();

    TempDir dir;
    ScopedWorkingDir cwd;
    std::unique_ptr<RenderWindow> window;
    ImageFontRenderer* fonts = nullptr;
    InputManager input;
    GameInput keys;
    std::unique_ptr<GUIManager> gm;
    PlayedFiles sound;
    bool guiShown = true;
    bool levelActive = false;
    bool levelLoaded = true;
    int mouseX = 0;
    int mouseY = 0;

private:
    void motion(int x, int y, int dx, int dy);
    void mouseButton(unsigned char type, int button);
    bool opened = false;
    std::string failure;
    ISound* previousSound = nullptr;
};
