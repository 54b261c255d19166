#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Handlers take no arguments: they read the command being run from commandArgs/commandArgCount.
using CommandHandler = std::function<void()>;

class GameCommand {
public:
    GameCommand(const std::string& name, const std::string& description, CommandHandler handler);
    virtual ~GameCommand();

    std::string name; // always lower case
    std::string description;
    CommandHandler handler;
};

// Keyed by lower-case name; iterates in byte order of the names.
extern std::map<std::string, std::unique_ptr<GameCommand>> commandRegistry;

// The command being run: the words after its name, their count, and its first word as typed.
extern std::vector<std::string> commandArgs;
extern int commandArgCount;
extern std::string commandName;

// Pending command text; producers append to it and call executeCommandBuffer.
extern std::string commandBuffer;

// A name already taken keeps its first registration; the existing command is returned.
GameCommand* registerCommand(const std::string& description, const std::string& name, CommandHandler handler);
GameCommand* findCommand(const std::string& name);
void clearCommands();
void forEachCommand(const std::function<void(const std::string&)>& callback);
