#pragma once
#include <string>
#include <vector>

#include "core/console/CommandInterpreter.h"
#include "core/console/Console.h"

// A line run as typed at the console or read from a script line.
inline void runConsoleLine(const std::string& line)
{
    commandBuffer = line;
    executeCommandBuffer();
}

// What the console has printed since it was last cleared; the console is cleared after.
inline std::vector<std::string> takePrinted(Console& console)
{
    std::vector<std::string> lines;
    for (const auto& line : console.lines)
        lines.push_back(line->text);
    console.clear();
    return lines;
}
