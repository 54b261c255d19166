#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/console/ConLine.h"
#include "core/input/InputTarget.h"
#include "core/util/BasicTimer.h"
#include "core/util/RGBAColour.h"

class GameVar;
class IRenderer;

// The drop-down console and the program-wide place to show a message to the user.
// Console lines are never copied to standard output.
class Console : public InputTarget {
public:
    static constexpr std::size_t maxInputLength = 73;
    // The newest lines kept; older ones are dropped, so a long session cannot grow without end.
    static constexpr std::size_t maxLines = 10000;

    Console();
    ~Console() override;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // The live console (the newest of those alive), or null while none exists; the free print
    // functions below go through it.
    static Console* instance();

    // Registers "quit", "clear", "condump", "time" and "tester" and looks up the con_ variables.
    void init();
    // What "quit" calls; the game sets its quitting flag from here.
    void setQuitHandler(std::function<void()> handler);
    void requestQuit();

    void print(const std::string& text);
    void printColour(const std::string& text, int r, int g, int b, int a);
    void printWarning(const std::string& text);
    void printDebug(const std::string& text);
    // Takes ownership. The view follows the newest line unless the user has scrolled back.
    void addLine(ConLine* line);
    // Empties the list and puts the view back on the newest line.
    void clear();
    // Writes the dump file; false, with a console line naming the path, when it cannot be written.
    bool dump(const std::string& path);

    void mouseDown(float x, float y, int button) override;
    void keyDown(int sdlKey, int unicode, const std::string& keyName) override;

    void submitLine();
    void historyPrevious();
    void historyNext();
    // Completes the first word of the input over command and variable names.
    void complete();

    // Drawing data: console height in pixels for the current window and con_height.
    int areaHeight() const;
    // Takes over con_colour as the background when it has changed since last time.
    void applyBackgroundColour();
    // Warning and debug lines are shown only while con_showWarnings / con_showDebug are on.
    bool isLineShown(const ConLine& line) const;
    // Advances the blink timer; true while the cursor is to be shown.
    bool updateCursor();

    // Not owned; the game hands over its renderer once, before the first frame.
    void setRenderer(IRenderer* renderer);
    IRenderer* getRenderer() const { return renderer; }
    // Draws the open console over the top of the window; call in 2-D mode. Nothing
    // without a renderer.
    void draw();

    int screenWidth = 0;
    int screenHeight = 0;
    bool open = false;
    int historyIndex = 0;
    int scrollPosition = 0; // newest line in view
    int lastIndex = 0;      // newest line in the list
    std::deque<std::unique_ptr<ConLine>> lines; // oldest first, at most maxLines
    std::vector<std::string> history;           // oldest first
    std::string input;
    std::string bestCompletion;
    int matchCount = 0;
    BasicTimer cursorTimer;
    RGBAColour textColour;
    RGBAColour backgroundColour;
    RGBAColour separatorColour;
    GameVar* con_colour = nullptr;
    GameVar* con_showWarnings = nullptr;
    GameVar* con_showDebug = nullptr;
    GameVar* con_height = nullptr;

private:
    void drawLines(int height);
    void drawInputLine(int height);

    std::function<void()> quitHandler;
    IRenderer* renderer = nullptr;
};

// Print through the live console; dropped when there is none.
void consolePrint(const std::string& text);
void consolePrintColour(const std::string& text, int r, int g, int b, int a);
void consolePrintWarning(const std::string& text);
void consolePrintDebug(const std::string& text);
