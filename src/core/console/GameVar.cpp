/*
 * Stores named settings in one shared registry and keeps their text, int and float forms together.
 * Declarations from XML, the console commands and other callers find or create a variable by
 * lower-cased name, and text assignments go through setValue, which raises changed and runs
 * onChange. The type matters only on the way out, when writeGameVars turns the registry into
 * script lines that set the same values again.
 */
#include "core/console/GameVar.h"

#include <cstdlib>
#include <iostream>

#include <tinyxml.h>

#include "core/console/CommandInterpreter.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/resources/FileOps.h"
#include "core/resources/ResourceManager.h"
#include "core/util/StringUtil.h"

GameVar::GameVar() = default;
GameVar::~GameVar() = default;

// The three forms are updated before onChange runs, so the callback sees the new value in each of
// them. Going from "ON" to "on" stores the new text without raising changed. The flag is only
// raised here and stays up until a consumer clears it.
void GameVar::setValue(const std::string& text)
{
    if (compareNoCase(text, value) != 0)
        changed = true;
    value = text;
    intValue = parseLeadingInt(text);
    floatValue = parseLeadingFloat(text);
    if (onChange)
        onChange(this);
}

void GameVar::setInt(int n)
{
    if (n != intValue)
        changed = true;
    value = intToString(n);
    floatValue = static_cast<float>(n);
    intValue = n;
    if (onChange)
        onChange(this);
}

void GameVar::setType(const std::string& text)
{
    if (compareNoCase(text, "int") == 0)
        type = TYPE_INT;
    else if (compareNoCase(text, "float") == 0)
        type = TYPE_FLOAT;
    else if (compareNoCase(text, "string") == 0)
        type = TYPE_STRING;
}

// An int variable "volume" holding 7 gives "volume 7"; one named "quit" holding 0 gives "set quit
// 0". The prefix depends on the commands registered at this moment, so the config has to be
// written before clearCommands.
std::string GameVar::toConfigLine() const
{
    // Read back as a script line, so a name or string value with spaces, ';' or quotes goes in
    // quotes. A name that a command also has would run the command at every start ("quit 0"
    // would end the game there): such a variable is given to "set".
    const std::string head = (findCommand(name) ? "set " : "") + configWord(name) + " ";
    switch (type) {
    case TYPE_INT:
        return head + intToString(intValue);
    case TYPE_FLOAT:
        return head + floatToString(floatValue);
    case TYPE_STRING:
        return head + configWord(value);
    // An untyped variable leaves only a blank line in the config.
    default:
        return "";
    }
}

GameVar* findGameVar(const std::string& name)
{
    auto found = gameVarRegistry.find(toLowerCase(name));
    return found == gameVarRegistry.end() ? nullptr : found->second.get();
}

namespace {

// Callers look the name up first: storing over an existing entry would destroy that variable and
// leave pointers to it dangling. changed is lowered after setValue, so a new variable does not
// look like one the user has altered.
GameVar* createGameVar(const std::string& name, const std::string& value, const std::string& description)
{
    auto var = std::make_unique<GameVar>();
    var->name = toLowerCase(name);
    var->description = description;
    var->setValue(value);
    var->changed = false;
    GameVar* result = var.get();
    gameVarRegistry[result->name] = std::move(var);
    return result;
}

} // namespace

// A variable created here is empty and has no type, so it stays out of the config until setType
// gives it one.
GameVar* getGameVar(const std::string& name)
{
    if (GameVar* var = findGameVar(name))
        return var;
    std::cout << name << " var has no initialised value, creating a new var" << std::endl;
    return createGameVar(name, "", "");
}

// For an existing variable only the value is replaced, with its onChange run; the old description
// stays. If a name is declared twice, the later value therefore wins beside the first description.
GameVar* defineGameVar(const std::string& name, const std::string& value, const std::string& description)
{
    if (GameVar* var = findGameVar(name)) {
        var->setValue(value);
        return var;
    }
    return createGameVar(name, value, description);
}

GameVar* setGameVar(const std::string& name, const std::string& value)
{
    if (GameVar* var = findGameVar(name)) {
        var->setValue(value);
        return var;
    }
    return defineGameVar(name, value, "");
}

// Any non-zero value turns into "0", so 5 goes to 0 and then to 1, not back to 5. An unknown name
// is ignored and not created.
void toggleGameVar(const std::string& name)
{
    if (GameVar* var = findGameVar(name))
        var->setValue(var->intValue != 0 ? "0" : "1");
}

void forEachGameVar(const std::function<void(const std::string&)>& callback)
{
    for (const auto& entry : gameVarRegistry)
        callback(entry.first);
}

void clearGameVars()
{
    gameVarRegistry.clear();
}

bool loadGameVars(const std::string& path)
{
    std::string nativePath = toNativePath(path);
    TiXmlDocument document;
    if (!loadXmlDocument(document, nativePath)) {
        std::cout << "Could not load gamevars file: " << nativePath << std::endl;
        return false;
    }
    TiXmlElement* root = document.FirstChildElement();
    // The file was read but declares nothing, which counts as success.
    if (!root)
        return true;
    for (TiXmlElement* record = root->FirstChildElement(); record; record = record->NextSiblingElement()) {
        auto attribute = [record](const char* key) {
            const char* text = record->Attribute(key);
            return std::string(text ? text : "");
        };
        std::string name = attribute("name");
        if (name.empty()) {
            // Nothing could look it up, and its config line would be a bare value run as a command.
            std::cout << "ERROR: a gamevar without a name in " << nativePath << " is skipped (value \""
                      << attribute("value") << "\")" << std::endl;
            continue;
        }
        GameVar* var = defineGameVar(name, attribute("value"), attribute("description"));
        if (const char* type = record->Attribute("type")) {
            const int before = var->type;
            var->setType(type);
            // setType keeps the old type for a text it does not know; an untyped variable is
            // never written to the config, so the player's setting would be lost at every exit.
            if (compareNoCase(type, "int") != 0 && compareNoCase(type, "float") != 0 &&
                compareNoCase(type, "string") != 0)
                std::cout << "ERROR: gamevar " << name << " in " << nativePath << " has the type \"" << type
                          << "\", which is none of int, float and string; "
                          << (before == GameVar::TYPE_NONE ? "it is not saved in the config" : "its type stays")
                          << std::endl;
        } else
            std::cout << "ERROR: no type defined in gamevars.xml for gamevar: " << name << std::endl;
    }
    return true;
}

bool writeGameVars(std::ostream& out)
{
    out << "\n\n//variables\n\n";
    for (const auto& entry : gameVarRegistry)
        out << entry.second->toConfigLine() << "\n";
    out << "\n";
    // Stream errors stick, so this one test covers the writes above.
    return static_cast<bool>(out);
}

void registerGameVarCommands()
{
    registerCommand("set a variable", "set", setCommand);
    registerCommand("toggle a variable", "toggle", toggleCommand);
    registerCommand("list all the variables", "listvars", listVariables);
}

void setCommand()
{
    if (commandArgCount < 2) {
        consolePrint("Invalid Usage! Proper Usage: set varname value");
        return;
    }
    // Words after the second are ignored: "set name a b" stores "a", so a value with spaces has to
    // be quoted.
    setGameVar(commandArgs[0], commandArgs[1]);
}

void toggleCommand()
{
    if (commandArgCount < 1) {
        consolePrint("Invalid Usage! Proper Usage: toggle varname");
        return;
    }
    toggleGameVar(commandArgs[0]);
}

void listVariables()
{
    consolePrintColour("    Variable Listings", 255, 205, 22, 255);
    consolePrintColour("    varname = value : description", 255, 255, 255, 255);
    int count = 0;
    for (const auto& entry : gameVarRegistry) {
        const GameVar& var = *entry.second;
        // With an argument only names beginning with it are listed and counted; a name shorter
        // than the argument does not match.
        if (commandArgCount > 0 && var.name.compare(0, commandArgs[0].size(), commandArgs[0]) != 0)
            continue;
        consolePrint("    " + var.name + " = " + var.value + " : " + var.description);
        ++count;
    }
    consolePrintColour("    Found " + intToString(count) + " Variables", 255, 205, 22, 255);
}
