#pragma once
#include <string>
#include <vector>

#include "frontend/gui/ActionListener.h"

// Remembers every command fired at it, with its source.
class CommandLog : public ActionListener {
public:
    void actionPerformed(const std::string& command, GUIComponent* source) override
    {
        commands.push_back(command);
        sources.push_back(source);
    }
    std::vector<std::string> commands;
    std::vector<GUIComponent*> sources;
};
