#include "core/input/GameInput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/console/CommandInterpreter.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/util/StringUtil.h"
#include "presentation/render/IRenderer.h"

namespace {

// The commands outlive any one GameInput in the registry, so they reach the live one through
// this instead of holding a pointer that may dangle.
GameInput* commandOwner = nullptr;

// A key or button that has no name finds no bind, whatever may be stored under "".
std::map<std::string, std::string>::iterator findBind(std::map<std::string, std::string>& binds,
                                                      const std::string& keyName)
{
    if (keyName.empty())
        return binds.end();
    return binds.find(toLowerCase(keyName));
}

// The release of every held action ("+attack") in a bind: the same command with "-". One-shot
// commands such as "nextweap" have none. The press ran " +fire" as "+fire" (words are split at
// spaces), so the "+" is looked for past the spaces, or that action would never be let go.
std::vector<std::string> releasesOf(const std::string& bindText)
{
    // A ';' inside a quoted word separates nothing, as when the bind runs.
    std::vector<std::string> pieces = splitAtSemicolons(bindText);
    std::vector<std::string> releases;
    for (std::string& piece : pieces) {
        std::string::size_type first = piece.find_first_not_of(' ');
        if (first == std::string::npos || piece[first] != '+')
            continue;
        piece[first] = '-';
        releases.push_back(piece);
    }
    return releases;
}

// Whether a key still held down has `release` among its releases: one action bound to several
// keys ("+attack" on the left button and on left Ctrl) is let go with the last of them, or
// letting go of one stopped it while the other was still held.
bool releasedByAHeldKey(const std::string& release, const std::map<std::string, std::string>& binds,
                        const std::set<std::string>& heldKeys)
{
    const std::string action = release.substr(release.find_first_not_of(' '));
    for (const std::string& key : heldKeys) {
        auto bind = binds.find(key);
        if (bind == binds.end())
            continue;
        for (const std::string& other : releasesOf(bind->second)) {
            if (other.compare(other.find_first_not_of(' '), std::string::npos, action) == 0)
                return true;
        }
    }
    return false;
}

// The last sensitivity that was a number above 0; the one a refused setting leaves in place.
std::string goodSensitivity = "1";

bool usableSensitivity(const std::string& text)
{
    const char* start = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    return end != start && std::isfinite(value) && value > 0;
}

// "nan", "0", "-1" or a word froze the aim in full screen, or ran it the wrong way, and the
// config kept it for every later start.
void keepUsableSensitivity(GameVar* var)
{
    if (usableSensitivity(var->value)) {
        goodSensitivity = var->value;
        return;
    }
    consolePrint(var->name + " must be a number above 0; \"" + var->value + "\" is refused and it stays " +
                 goodSensitivity);
    // Sets the kept value, which calls this again.
    var->setValue(goodSensitivity);
}

void runCommandText(const std::string& text)
{
    commandBuffer += text;
    executeCommandBuffer();
}

// A release run from inside another command (a level load lets go of the keys): the buffer
// being walked is put aside meanwhile, so it is neither run again nor cut short.
void runInsideCommand(const std::string& text)
{
    std::string outer = std::move(commandBuffer);
    commandBuffer = text;
    executeCommandBuffer();
    commandBuffer = std::move(outer);
}

} // namespace

GameInput::GameInput()
{
    // One press, one run of the bind: "pause" or "screenshot" held must not fire many times.
    takesKeyRepeats = false;
}

GameInput::~GameInput()
{
    if (commandOwner == this)
        commandOwner = nullptr;
}

void GameInput::registerCommands()
{
    commandOwner = this;
    registerCommand("bind a command to a key", "bind", [] {
        if (commandOwner)
            commandOwner->bindCommand();
    });
    registerCommand("unbind commands from a key", "unbind", [] {
        if (commandOwner)
            commandOwner->unbindCommand();
    });
    registerCommand("list all the key bindings", "listbinds", [] {
        if (commandOwner)
            commandOwner->listBindsCommand();
    });
    sensitivity = getGameVar("sensitivity");
    goodSensitivity = "1";
    if (usableSensitivity(sensitivity->value))
        goodSensitivity = sensitivity->value;
    else if (!sensitivity->value.empty())
        keepUsableSensitivity(sensitivity);
    sensitivity->onChange = keepUsableSensitivity;

    // SDL numbers the right button 3 and the middle one 2.
    mouseButtonNames[1] = "MOUSE1";
    mouseButtonNames[3] = "MOUSE2";
    mouseButtonNames[2] = "MOUSE3";
    mouseButtonNames[4] = "MWHEELUP";
    mouseButtonNames[5] = "MWHEELDOWN";
}

void GameInput::applyMovement(Body*, float) {}
void GameInput::applyActions(Body*) {}
void GameInput::clearKeys()
{
    std::vector<std::string> releases = std::move(heldBackReleases);
    for (const std::string& key : heldKeys) {
        auto found = binds.find(key);
        if (found == binds.end())
            continue;
        for (const std::string& release : releasesOf(found->second))
            releases.push_back(release);
    }
    // Forgotten first: a released command may press or release keys itself.
    heldKeys.clear();
    unseenPresses.clear();
    heldBackReleases.clear();
    for (const std::string& release : releases)
        runInsideCommand(release);
}

void GameInput::onDeactivate()
{
    clearKeys();
}

void GameInput::actionsSeen()
{
    unseenPresses.clear();
    // A copy: a released command may press or release keys itself.
    const std::vector<std::string> releases = std::move(heldBackReleases);
    heldBackReleases.clear();
    for (const std::string& release : releases)
        runCommandText(release);
}

void GameInput::mouseMoved(float x, float y, float dx, float dy)
{
    const float scale = sensitivity ? sensitivity->floatValue : 1.0f;
    motionX = dx * scale;
    motionY = dy * scale;
    if (pointerHeld) {
        mouseX += motionX;
        mouseY += motionY;
    } else {
        mouseX = x;
        mouseY = y;
    }

    if (renderer && mouseY > renderer->height())
        mouseY = static_cast<float>(renderer->height());
    if (mouseY < 0.0f)
        mouseY = 0.0f;
    if (mouseX < 0.0f)
        mouseX = 0.0f;
    if (renderer && mouseX > renderer->width())
        mouseX = static_cast<float>(renderer->width());
}

void GameInput::mouseDown(float, float, int button)
{
    auto found = mouseButtonNames.find(button);
    keyDown(-1, -1, found == mouseButtonNames.end() ? std::string() : found->second);
}

void GameInput::mouseUp(float, float, int button)
{
    auto found = mouseButtonNames.find(button);
    keyUp(-1, -1, found == mouseButtonNames.end() ? std::string() : found->second);
}

void GameInput::keyDown(int, int, const std::string& keyName)
{
    auto found = findBind(binds, keyName);
    if (found == binds.end())
        return;
    // A copy: the command may rebind this very key.
    const std::string text = found->second;
    heldKeys.insert(toLowerCase(keyName));
    unseenPresses.insert(toLowerCase(keyName));
    // Pressed again before a held-back release ran: the action is simply held on.
    for (const std::string& release : releasesOf(text)) {
        auto held = std::find(heldBackReleases.begin(), heldBackReleases.end(), release);
        if (held != heldBackReleases.end())
            heldBackReleases.erase(held);
    }
    runCommandText(text);
}

void GameInput::keyUp(int, int, const std::string& keyName)
{
    heldKeys.erase(toLowerCase(keyName));
    auto found = findBind(binds, keyName);
    if (found == binds.end())
        return;
    std::vector<std::string> releases;
    for (const std::string& release : releasesOf(found->second)) {
        if (!releasedByAHeldKey(release, binds, heldKeys))
            releases.push_back(release);
    }
    auto unseen = unseenPresses.find(toLowerCase(keyName));
    if (unseen != unseenPresses.end()) {
        // Released before the world acted on the press: let go after the next update instead.
        unseenPresses.erase(unseen);
        heldBackReleases.insert(heldBackReleases.end(), releases.begin(), releases.end());
        return;
    }
    for (const std::string& release : releases)
        runCommandText(release);
}

std::string GameInput::getBinding(const std::string& command)
{
    // Binds keep the case they were typed with; a lookup by command ignores it.
    for (const auto& entry : binds) {
        if (!entry.second.empty() && compareNoCase(entry.second, command) == 0)
            return entry.first;
    }
    return "unbound";
}

void GameInput::writeBindings(std::ostream& out)
{
    out << "\n//key bindings\n\n";
    for (const auto& entry : binds)
        out << "bind " << configWord(entry.first, true) << " " << entry.second << "\n";
    out << "\n";
}

void GameInput::bindCommand()
{
    if (commandArgCount < 1) {
        consolePrint("Usage: bind <key> <command>");
        consolePrint("e.g.: bind p pause");
        return;
    }
    const std::string key = toLowerCase(commandArgs[0]);
    // No key or button is called "" (bind "" +attack): such a bind would never fire, and the
    // config would keep it for good.
    if (key.empty()) {
        consolePrint("bind: \"\" names no key");
        return;
    }
    if (commandArgCount == 1) {
        auto found = binds.find(key);
        if (found != binds.end() && !found->second.empty())
            consolePrint(key + " is " + found->second);
        else
            consolePrint(key + " is unbound");
        return;
    }
    // "unbound" is what getBinding answers for no key, so it cannot be a key itself.
    if (key == "unbound")
        return;
    // Words typed in quotes stay quoted, so the bind runs them as the same single words.
    std::string text;
    for (int i = 1; i < commandArgCount; ++i) {
        if (i > 1)
            text += " ";
        text += commandArgWasQuoted(i) ? quoteWord(commandArgs[i]) : commandArgs[i];
    }
    // Only the key is folded: the text may name files and levels, whose names keep their case.
    binds[key] = text;
}

void GameInput::unbindCommand()
{
    if (commandArgCount < 1) {
        consolePrint("Usage: unbind <key>");
        consolePrint("e.g.: unbind p");
        return;
    }
    binds[toLowerCase(commandArgs[0])].clear();
}

void GameInput::listBindsCommand()
{
    consolePrintColour("    Key Bindings", 255, 205, 22, 255);
    for (const auto& entry : binds) {
        if (!entry.second.empty())
            consolePrint("    " + entry.first + " is " + entry.second);
    }
}
