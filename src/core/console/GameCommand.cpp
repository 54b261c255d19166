/*
 * Registers and finds commands by lower-cased name in one shared map that owns them, so the
 * pointers handed out last until clearCommands.
 */
#include "core/console/GameCommand.h"

#include "core/util/StringUtil.h"

GameCommand::GameCommand(const std::string& name, const std::string& description, CommandHandler handler)
    : name(name), description(description), handler(std::move(handler))
{
}

GameCommand::~GameCommand() = default;

GameCommand* registerCommand(const std::string& description, const std::string& name, CommandHandler handler)
{
    std::string key = toLowerCase(name);
    auto found = commandRegistry.find(key);
    // The new handler and description are dropped here, so registering again cannot replace a
    // command.
    if (found != commandRegistry.end())
        return found->second.get();
    auto command = std::make_unique<GameCommand>(key, description, std::move(handler));
    // Taken before the move empties command; the object itself stays where it is on the heap.
    GameCommand* result = command.get();
    commandRegistry.emplace(key, std::move(command));
    return result;
}

GameCommand* findCommand(const std::string& name)
{
    auto found = commandRegistry.find(toLowerCase(name));
    return found == commandRegistry.end() ? nullptr : found->second.get();
}

void clearCommands()
{
    commandRegistry.clear();
}

void forEachCommand(const std::function<void(const std::string&)>& callback)
{
    for (const auto& entry : commandRegistry)
        callback(entry.first);
}
