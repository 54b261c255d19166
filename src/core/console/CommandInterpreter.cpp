#include "core/console/CommandInterpreter.h"

#include <iostream>
#include <stdexcept>
#include <vector>

#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/resources/ResourceManager.h"
#include "core/util/StringUtil.h"

namespace {

int execDepth = 0;
// Scripts run since the outermost exec began, and whether the refusal past the budget was told.
int scriptsRun = 0;
bool budgetReported = false;

struct DepthGuard {
    DepthGuard() { ++execDepth; }
    ~DepthGuard() { --execDepth; }
};

// The script line being run, so that a line the game cannot run is reported with its place.
struct ScriptPlace {
    const std::string* path = nullptr;
    std::size_t line = 0;
    // A junk or binary file would bury the console in reports: the first few are enough.
    int reported = 0;
    int unreported = 0;
};
const int scriptReportsShown = 20;
ScriptPlace scriptPlace;

struct ScriptPlaceGuard {
    ScriptPlace saved = scriptPlace;
    ~ScriptPlaceGuard() { scriptPlace = saved; }
};

// Reports a line of the running script (or a typed line) that could not be run.
void reportBadLine(const std::string& message)
{
    if (scriptPlace.path && scriptPlace.reported >= scriptReportsShown) {
        ++scriptPlace.unreported;
        return;
    }
    ++scriptPlace.reported;
    std::cout << message << std::endl;
    consolePrint(message);
}

std::string placeOfScriptLine()
{
    if (!scriptPlace.path)
        return std::string();
    return " (" + *scriptPlace.path + " line " + std::to_string(scriptPlace.line) + ")";
}

// The buffer must end up empty even when a handler throws half-way through it.
struct BufferClearer {
    ~BufferClearer() { commandBuffer.clear(); }
};

// Which of commandArgs were written in quotes ("bind" keeps them quoted in its text).
std::vector<bool>& quotedArgs()
{
    static std::vector<bool> quoted;
    return quoted;
}

// A '"' that opens a word closes at the next '"' not escaped by '\\'; npos when none follows,
// and then the '"' is an ordinary character, as in the key name '"'.
std::string::size_type closingQuote(const std::string& text, std::string::size_type open)
{
    for (std::string::size_type i = open + 1; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\'))
            ++i;
        else if (text[i] == '"')
            return i;
    }
    return std::string::npos;
}

// Where the quoted word that opens at text[i] ends, for a walk that has gathered `piece` of
// the current command so far: a '"' opens one only at the start of a word. npos when none
// opens there.
std::string::size_type quotedWordEnd(const std::string& text, std::string::size_type i, const std::string& piece)
{
    if (text[i] != '"' || !(piece.empty() || piece.back() == ' '))
        return std::string::npos;
    return closingQuote(text, i);
}

std::string unescapeQuoted(const std::string& inner)
{
    std::string text;
    for (std::string::size_type i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\\' && i + 1 < inner.size() && (inner[i + 1] == '"' || inner[i + 1] == '\\'))
            ++i;
        text += inner[i];
    }
    return text;
}

} // namespace

void parseCommandLine(const std::string& line)
{
    commandArgs.clear();
    commandArgCount = 0;
    commandName.clear();
    std::vector<bool>& quoted = quotedArgs();
    quoted.clear();

    bool first = true;
    std::string::size_type i = 0;
    while (true) {
        i = line.find_first_not_of(' ', i);
        if (i == std::string::npos)
            break;
        std::string word;
        const std::string::size_type close = line[i] == '"' ? closingQuote(line, i) : std::string::npos;
        const bool isQuoted = close != std::string::npos;
        if (isQuoted) {
            word = unescapeQuoted(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            const std::string::size_type end = line.find(' ', i);
            word = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end;
        }
        if (first) {
            commandName = word;
            first = false;
        } else {
            commandArgs.push_back(word);
            quoted.push_back(isQuoted);
        }
        if (i == std::string::npos)
            break;
    }
    commandArgCount = static_cast<int>(commandArgs.size());
}

std::vector<std::string> splitAtSemicolons(const std::string& text)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        const std::string::size_type close = quotedWordEnd(text, i, piece);
        if (close != std::string::npos) {
            piece.append(text, i, close - i + 1);
            i = close;
            continue;
        }
        if (text[i] == ';') {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
        } else {
            piece += text[i];
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

bool commandArgWasQuoted(int index)
{
    const std::vector<bool>& quoted = quotedArgs();
    return index >= 0 && static_cast<std::size_t>(index) < quoted.size() && quoted[index];
}

bool wordNeedsQuotes(const std::string& word, bool inBindLine)
{
    if (word.empty() || word[0] == '"')
        return true;
    return word.find_first_of(inBindLine ? " \t\r\n" : " \t\r\n;") != std::string::npos
        || word.find("//") != std::string::npos || word.find("/*") != std::string::npos;
}

std::string quoteWord(const std::string& word)
{
    std::string quoted = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        // A line end would cut the config line in two and run the rest as a command.
        quoted += (c == '\n' || c == '\r') ? ' ' : c;
    }
    quoted += '"';
    return quoted;
}

std::string configWord(const std::string& word, bool inBindLine)
{
    return wordNeedsQuotes(word, inBindLine) ? quoteWord(word) : word;
}

void executeCommandLine(const std::string& line)
{
    if (line.empty())
        return;
    parseCommandLine(line);
    if (GameCommand* command = findCommand(commandName)) {
        // A copy, so a handler that clears the registry does not destroy itself while running.
        CommandHandler handler = command->handler;
        if (handler)
            handler();
        return;
    }
    if (!executeVariableCommand(commandName)) {
        reportBadLine("Unknown Command: " + commandName + placeOfScriptLine());
    }
}

bool executeVariableCommand(const std::string& name)
{
    GameVar* var = findGameVar(name);
    if (!var)
        return false;
    if (commandArgCount == 0) {
        std::string message = var->name + " = " + var->value;
        std::cout << message << std::endl;
        consolePrint(message);
    } else {
        var->setValue(commandArgs[0]);
    }
    return true;
}

void trimCommandBuffer()
{
    const char* blanks = " \t\n";
    std::string::size_type first = commandBuffer.find_first_not_of(blanks);
    if (first == std::string::npos) {
        commandBuffer.clear();
        return;
    }
    std::string::size_type last = commandBuffer.find_last_not_of(blanks);
    commandBuffer = commandBuffer.substr(first, last - first + 1);
}

void executeCommandBuffer()
{
    BufferClearer clearer;
    trimCommandBuffer();
    // A bind's command text may hold ';', so a bind line is never split.
    const bool bindLine = commandBuffer.compare(0, 5, "bind ") == 0;

    std::string piece;
    bool afterComment = false;
    // Handlers may change commandBuffer while this runs (exec empties it), so read it afresh each step.
    for (std::string::size_type i = 0; i < commandBuffer.size();) {
        if (!afterComment && i + 1 < commandBuffer.size() && commandBuffer[i] == '/') {
            if (commandBuffer[i + 1] == '/')
                break;
            if (commandBuffer[i + 1] == '*') {
                std::string::size_type end = commandBuffer.find("*/", i + 1);
                if (end == std::string::npos)
                    break;
                i = end + 2;
                afterComment = true;
                continue;
            }
        }
        afterComment = false;
        char c = commandBuffer[i];
        // A quoted word is taken whole: its ';', "//" and "/*" are part of it.
        const std::string::size_type close = quotedWordEnd(commandBuffer, i, piece);
        if (close != std::string::npos) {
            piece.append(commandBuffer, i, close - i + 1);
            i = close + 1;
            continue;
        }
        if (!bindLine && c == ';') {
            executeCommandLine(piece);
            piece.clear();
        } else {
            piece += c;
        }
        ++i;
    }
    executeCommandLine(piece);
}

const std::string& getCommandArg(int index)
{
    if (index < 0)
        throw std::out_of_range("command argument index below 0");
    return commandArgs.at(static_cast<std::size_t>(index));
}

void registerScriptCommands()
{
    registerCommand("list all commands", "listcmds", listCommands);
    registerCommand("execute a script file", "exec", execScript);
}

void execScript()
{
    commandBuffer.clear();
    if (commandArgCount < 1) {
        consolePrint("Usage: exec <filename>");
        consolePrint("e.g.: exec config.cfg");
        return;
    }
    std::string path = "data/" + commandArgs[0];
    if (execDepth >= maxExecDepth) {
        std::string message = "Couldn't exec " + path + ": scripts nested deeper than "
            + intToString(maxExecDepth) + " (does it exec itself?)";
        std::cout << message << std::endl;
        consolePrint(message);
        return;
    }
    if (execDepth == 0) {
        scriptsRun = 0;
        budgetReported = false;
    }
    if (scriptsRun >= maxScriptsPerExec) {
        // Told once: every exec line of every script still running would repeat it.
        if (!budgetReported) {
            std::string message = "Couldn't exec " + path + ": more than " + intToString(maxScriptsPerExec)
                + " scripts run by one exec (do scripts exec each other again and again?)";
            std::cout << message << std::endl;
            consolePrint(message);
            budgetReported = true;
        }
        return;
    }
    ++scriptsRun;
    std::string text = readTextResource(path);
    if (text.empty()) {
        consolePrint("Couldn't exec " + path);
        return;
    }
    if (isUtf16Text(text.data(), text.size())) {
        // Every line would hold zero bytes and be reported as damaged.
        std::string message = "Couldn't exec " + path + ": " + utf16TextAdvice;
        std::cout << message << std::endl;
        consolePrint(message);
        return;
    }
    consolePrint("Found: " + path);
    // Windows editors begin UTF-8 files with a byte-order mark.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);

    DepthGuard depth;
    ScriptPlaceGuard placeGuard;
    scriptPlace = ScriptPlace();
    scriptPlace.path = &path;
    std::string::size_type start = 0;
    while (start < text.size()) {
        // Lines end with LF, CR LF or (old Mac editors) a CR alone.
        std::string::size_type end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++start;
        ++scriptPlace.line;
        // A file damaged by a crash or a bad disk holds zero bytes; only that line is lost.
        if (line.find('\0') != std::string::npos) {
            reportBadLine("Skipped a damaged line (zero bytes)" + placeOfScriptLine());
            continue;
        }
        commandBuffer = line;
        executeCommandBuffer();
    }
    if (scriptPlace.unreported > 0) {
        std::string message = "... and " + std::to_string(scriptPlace.unreported) + " more lines of " + path
            + " that could not be run";
        std::cout << message << std::endl;
        consolePrint(message);
    }
    consolePrint("executed " + path);
}

void listCommands()
{
    consolePrintColour("    Command Listings", 255, 205, 22, 255);
    consolePrintColour("    cmdname : description", 255, 255, 255, 255);
    int count = 0;
    for (const auto& entry : commandRegistry) {
        const GameCommand& command = *entry.second;
        if (commandArgCount > 0 && command.name.compare(0, commandArgs[0].size(), commandArgs[0]) != 0)
            continue;
        consolePrint("    " + command.name + " : " + command.description);
        ++count;
    }
    consolePrintColour("    Found " + intToString(count) + " Commands", 255, 205, 22, 255);
}
