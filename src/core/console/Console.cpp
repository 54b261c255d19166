/*
 * Keeps a bounded list of printed lines and an editable input line with history, and draws both.
 * Return appends the input to the shared commandBuffer and runs it; handlers print back through
 * the free functions, which go to the newest live console. Printing ends in addLine, which keeps
 * scrollPosition and lastIndex in step with the list for scrolling and drawing. init connects the
 * con_ variables, and draw does nothing until a renderer is set and the console is open.
 */
#include "core/console/Console.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iostream>

#include "core/console/CommandInterpreter.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/util/StringUtil.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/IRenderer.h"

namespace {

// Every console alive, oldest first; the newest is the live one. A console made and dropped
// beside the game's (a dialog's, a tool's) hands the messages back to the game's when it goes.
std::vector<Console*>& liveConsoles()
{
    // Built at the latest inside the first console's constructor, so it outlives even a console
    // with static storage.
    static std::vector<Console*> consoles;
    return consoles;
}

// ctime's text ends with its own line end.
std::string currentTimeText()
{
    std::time_t now = std::time(nullptr);
    const char* text = std::ctime(&now);
    return text ? text : "\n";
}

void printListing(const std::string& text)
{
    consolePrintColour(text, 255, 205, 22, 255);
}

} // namespace

Console::Console()
{
    guiProjection = true;
    cursorTimer.interval = 1000.0f;
    textColour.setRGBA(27, 209, 255, 255);
    backgroundColour.setRGBA(0, 0, 0, 255);
    separatorColour.setRGBA(247, 120, 23, 255);
    liveConsoles().push_back(this);
}

Console::~Console()
{
    std::vector<Console*>& consoles = liveConsoles();
    // Searching by address lets consoles go in any order: with A, B and C alive, dropping B leaves
    // C live, and dropping C then makes A live.
    consoles.erase(std::remove(consoles.begin(), consoles.end(), this), consoles.end());
}

Console* Console::instance()
{
    const std::vector<Console*>& consoles = liveConsoles();
    return consoles.empty() ? nullptr : consoles.back();
}

// Commands are program-wide and keep their first registration, so a second console running this
// only gains its own variable pointers. getGameVar creates what is missing, so the four pointers
// are non-null afterwards; clearGameVars leaves them dangling.
void Console::init()
{
    // Handlers reach the console through instance(), so a stale registration never touches a dead one.
    registerCommand("Quit the game", "quit", [] {
        if (Console* console = Console::instance())
            console->requestQuit();
    });
    registerCommand("Clear the console", "clear", [] {
        if (Console* console = Console::instance())
            console->clear();
    });
    registerCommand("Dump the console", "condump", [] {
        if (Console* console = Console::instance())
            console->dump(commandArgCount > 0 ? commandArgs[0] : std::string("condump.txt"));
    });
    registerCommand("Echo the current time and date", "time", [] {
        std::string text = currentTimeText();
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        consolePrint(text);
    });
    registerCommand("test function", "tester", [] {
        consolePrintWarning("Warning: test warning");
        consolePrintDebug("Debug: some debug output");
    });

    con_colour = getGameVar("con_colour");
    con_showWarnings = getGameVar("con_showWarnings");
    con_showDebug = getGameVar("con_showDebug");
    con_height = getGameVar("con_height");
    cursorTimer.reset();
}

void Console::setQuitHandler(std::function<void()> handler)
{
    quitHandler = std::move(handler);
}

void Console::requestQuit()
{
    if (quitHandler)
        quitHandler();
}

void Console::print(const std::string& text)
{
    printColour(text, static_cast<int>(textColour.r), static_cast<int>(textColour.g),
                static_cast<int>(textColour.b), static_cast<int>(textColour.a));
}

void Console::printColour(const std::string& text, int r, int g, int b, int a)
{
    addLine(new ConLine(text, RGBAColour(r, g, b, a), ConLine::NORMAL));
}

void Console::printWarning(const std::string& text)
{
    addLine(new ConLine(text, RGBAColour(225, 0, 0, 255), ConLine::WARNING));
}

void Console::printDebug(const std::string& text)
{
    addLine(new ConLine(text, RGBAColour(0, 225, 0, 255), ConLine::DEBUG));
}

// Whether the view follows is decided before lastIndex moves. Dropping the oldest line shifts the
// indexes down by one: with 10000 lines and the view at 5000, one more line moves the view to
// 4999, which is the same line. A view at 0 stays there, since its line is the one dropped.
void Console::addLine(ConLine* line)
{
    // An empty list counts as following, so the first line after start or "clear" is in view.
    const bool following = lines.empty() || scrollPosition == lastIndex;
    lines.emplace_back(line);
    if (lines.size() > maxLines) {
        lines.pop_front();
        // A view scrolled back stays on the line it shows.
        if (!following)
            scrollPosition = std::max(0, scrollPosition - 1);
    }
    lastIndex = static_cast<int>(lines.size()) - 1;
    if (following)
        scrollPosition = lastIndex;
}

void Console::clear()
{
    lines.clear();
    // Both indexes are 0 for an empty list and for a list of one line alike; addLine tells the two
    // apart with lines.empty().
    scrollPosition = 0;
    lastIndex = 0;
}

bool Console::dump(const std::string& path)
{
    std::ofstream out(path, std::ios::trunc);
    if (out) {
        out << "=== BEGINNING OF CONSOLE DUMP ===\n";
        out << "TimeStamp: " << currentTimeText();
        out << "\n\n";
        for (const auto& line : lines)
            out << line->text << "\n";
        out << "\n\n";
        out << "=== END OF CONSOLE DUMP ===\n";
        // Closing flushes the buffered text, so the test below catches a failed write as well as a
        // failed open.
        out.close();
    }
    if (!out) {
        std::string message = "Couldn't write console dump to " + path;
        std::cout << message << std::endl;
        print(message);
        return false;
    }
    return true;
}

void Console::mouseDown(float x, float y, int button)
{
    if (button == 4) {
        for (int step = 0; step < 2 && scrollPosition > 0; ++step)
            --scrollPosition;
    } else if (button == 5) {
        for (int step = 0; step < 2 && scrollPosition < lastIndex; ++step)
            ++scrollPosition;
    }
}

// Named keys are tried first and only what is left over can be typed. The length limit sits in
// that last branch, so backspace and return still work on a full line.
void Console::keyDown(int sdlKey, int unicode, const std::string& keyName)
{
    auto is = [&keyName](const char* name) { return compareNoCase(keyName, name) == 0; };

    if (is("`"))
        return;
    if (is("return") || is("kp_enter")) {
        submitLine();
    } else if (is("backspace")) {
        if (!input.empty())
            input.pop_back();
    } else if (is("pageup")) {
        scrollPosition = std::max(0, scrollPosition - 1);
    } else if (is("pagedown")) {
        scrollPosition = std::min(lastIndex, scrollPosition + 1);
    } else if (is("up")) {
        historyPrevious();
    } else if (is("down")) {
        historyNext();
    } else if (is("tab")) {
        complete();
    } else if (input.size() < maxInputLength && sdlKey >= 32 && sdlKey <= 126 && unicode >= 32 && unicode <= 126) {
        // Ctrl+letter gives a control character and other layouts non-ASCII ones: neither is typed.
        input += static_cast<char>(unicode);
    }
}

void Console::submitLine()
{
    std::string line = input;
    print(line);
    history.push_back(line);
    // Reset before running, so a handler that throws does not leave the line typed.
    input.clear();
    // One past the newest entry, so the next step back lands on it: with 3 entries the index is 3
    // and "up" shows entry 2.
    historyIndex = static_cast<int>(history.size());
    if (!line.empty())
        commandBuffer += line;
    // Runs for an empty line too, so text already waiting in commandBuffer is executed now.
    executeCommandBuffer();
}

void Console::historyPrevious()
{
    if (history.empty())
        return;
    const int lastEntry = static_cast<int>(history.size()) - 1;
    historyIndex = std::clamp(historyIndex - 1, 0, lastEntry);
    input = history[historyIndex];
}

void Console::historyNext()
{
    if (history.empty())
        return;
    ++historyIndex;
    if (historyIndex > static_cast<int>(history.size()) - 1) {
        // Parking at history.size() keeps repeated "down" presses from piling up, so a single "up"
        // shows the newest entry again.
        historyIndex = static_cast<int>(history.size());
        input.clear();
    } else {
        input = history[historyIndex];
    }
}

// Lists the names starting with the first typed word and completes to the shortest; on a tie the
// first found stays, commands before variables. Parsing overwrites the shared commandName and
// arguments, so a handler that still reads its own must not call this.
void Console::complete()
{
    parseCommandLine(input);
    const std::string prefix = toLowerCase(commandName);

    matchCount = 0;
    bestCompletion.clear();
    std::vector<std::string> commands;
    std::vector<std::string> variables;
    auto consider = [this, &prefix](std::vector<std::string>& found) {
        return [this, &prefix, &found](const std::string& name) {
            if (name.compare(0, prefix.size(), prefix) != 0)
                return;
            ++matchCount;
            found.push_back(name);
            if (bestCompletion.empty() || name.size() < bestCompletion.size())
                bestCompletion = name;
        };
    };
    forEachCommand(consider(commands));
    forEachGameVar(consider(variables));
    if (matchCount == 0)
        return;

    printListing("    Auto Complete For:  " + input);
    printListing("    Commands:");
    for (const std::string& name : commands)
        printColour("    " + name, 255, 255, 255, 255);
    printListing("    Variables:");
    for (const std::string& name : variables)
        printColour("    " + name, 255, 255, 255, 255);
    printListing("    " + intToString(matchCount) + (matchCount == 1 ? " Match" : " Matches") + " For: " + input);

    // Only the first word is completed; what was typed after it stays.
    const std::string::size_type start = std::min(input.find_first_not_of(' '), input.size());
    // min turns npos, meaning no space was found, into the input's length. For "tog x" start is 0
    // and end is 3, so a best match of "toggle" gives "toggle x"; "tog" alone becomes "toggle "
    // with a space ready for an argument.
    const std::string::size_type end = std::min(input.find(' ', start), input.size());
    if (end - start < bestCompletion.size()) {
        const std::string rest = input.substr(end);
        std::string completed = input.substr(0, start) + bestCompletion + (rest.empty() ? " " : rest);
        if (completed.size() <= maxInputLength)
            input = completed;
    }
    print(" ");
}

// con_height is a fraction of the window, held between 0.2 and 1: with 600 pixels, 0.5 gives 300
// and 0 gives 120. At 1 the height is cut from 600 to 598, which keeps the separator line inside
// the window. Without the variable the minimum applies.
int Console::areaHeight() const
{
    float fraction = con_height ? con_height->floatValue : 0.0f;
    fraction = std::clamp(fraction, 0.2f, 1.0f);
    int height = static_cast<int>(static_cast<float>(screenHeight) * fraction);
    if (height >= screenHeight)
        height = screenHeight - 2;
    return height;
}

void Console::applyBackgroundColour()
{
    if (con_colour && con_colour->changed) {
        backgroundColour.fromString(con_colour->value);
        con_colour->changed = false;
    }
}

// A null variable counts as off. Hidden lines stay in the list and keep their index, so a scroll
// step onto one may change nothing on screen, and turning the variable on brings them back.
bool Console::isLineShown(const ConLine& line) const
{
    if (line.kind.has(ConLine::DEBUG) && !(con_showDebug && con_showDebug->intValue != 0))
        return false;
    if (line.kind.has(ConLine::WARNING) && !(con_showWarnings && con_showWarnings->intValue != 0))
        return false;
    return true;
}

// The cursor is hidden in the first half of the interval and shown in the second: of 1000, an
// elapsed 300 hides it and 700 shows it. The answer is taken before the reset, so the frame that
// ends the interval still shows the cursor.
bool Console::updateCursor()
{
    cursorTimer.tick();
    const float elapsed = cursorTimer.now - cursorTimer.start;
    const bool shown = elapsed > 500.0f;
    if (elapsed >= cursorTimer.interval)
        cursorTimer.reset();
    return shown;
}

void Console::setRenderer(IRenderer* newRenderer)
{
    renderer = newRenderer;
}

void Console::draw()
{
    if (!open || !renderer)
        return;
    const int height = areaHeight();
    applyBackgroundColour();

    renderer->enableBlend(false);
    renderer->enableTexturing(false);
    renderer->colour(backgroundColour);
    renderer->drawTexturedQuad(0.0f, static_cast<float>(screenHeight), 0.0f, static_cast<float>(screenWidth),
                               static_cast<float>(height));

    const float bottom = static_cast<float>(screenHeight - height);
    renderer->colour(separatorColour);
    renderer->drawLine2DWidth(0.0f, bottom, static_cast<float>(screenWidth), bottom, 2.0f);

    // The lines go first: drawLines turns on the blending and texturing and selects the font that
    // drawInputLine then relies on.
    drawLines(height);
    drawInputLine(height);
}

// Newest shown line at the bottom, older ones stacking upwards until the top of the window.
void Console::drawLines(int height)
{
    renderer->colour(textColour);
    renderer->enableBlend(true);
    renderer->enableTexturing(true);
    FontRenderer* fonts = renderer->fontRenderer();
    if (!fonts)
        return;
    // Selected before the test for an empty list, so the input line has its font even when nothing
    // has been printed.
    fonts->selectFont("vera", 14);
    if (lines.empty())
        return;

    int y = screenHeight - height + 25;
    if (scrollPosition != lastIndex) {
        renderer->colour4ub(255, 205, 22, 255);
        fonts->drawText(10.0f, static_cast<float>(y), std::string(19, '^'));
        y += static_cast<int>(fonts->textHeight("^")) + 2;
    }
    const int newest = std::min(scrollPosition, static_cast<int>(lines.size()) - 1);
    for (int i = newest; i >= 0; --i) {
        const ConLine& line = *lines[i];
        if (!isLineShown(line))
            continue;
        const int textHeight = static_cast<int>(fonts->textHeight(line.text));
        y += textHeight + 2;
        if (y > screenHeight - textHeight - 5)
            break;
        renderer->colour(line.colour);
        fonts->drawText(10.0f, static_cast<float>(y), line.text);
    }
}

void Console::drawInputLine(int height)
{
    renderer->colour(textColour);
    const int y = screenHeight - height + 5;
    std::string text = "]" + input;
    // The timer runs on whether or not there is a font to draw with.
    if (updateCursor())
        text += "_";
    if (FontRenderer* fonts = renderer->fontRenderer())
        fonts->drawText(10.0f, static_cast<float>(y), text);
}

void consolePrint(const std::string& text)
{
    if (Console* console = Console::instance())
        console->print(text);
}

void consolePrintColour(const std::string& text, int r, int g, int b, int a)
{
    if (Console* console = Console::instance())
        console->printColour(text, r, g, b, a);
}

void consolePrintWarning(const std::string& text)
{
    if (Console* console = Console::instance())
        console->printWarning(text);
}

void consolePrintDebug(const std::string& text)
{
    if (Console* console = Console::instance())
        console->printDebug(text);
}
