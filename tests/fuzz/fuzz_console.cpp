// Console text through the command buffer. The input is split at lines holding only "%%":
// the first part is typed line by line, the others become the scripts "data/fuzz1.cfg",
// "data/fuzz2.cfg", ... that the text (and the scripts) may exec, nested.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/console/CommandInterpreter.h"
#include "core/console/GameCommand.h"
#include "fuzz/FuzzSupport.h"
#include "support/TestFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startedGame().loadLevel("test", "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Game& game = startedGame();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t mark = text.find("\n%%\n", start);
        parts.push_back(text.substr(start, mark == std::string::npos ? std::string::npos : mark - start));
        if (mark == std::string::npos)
            break;
        start = mark + 4;
    }
    for (std::size_t i = 1; i < parts.size(); ++i)
        writeFile("data/fuzz" + std::to_string(i) + ".cfg", parts[i]);
    // Each line typed on its own, as the console and exec take them.
    std::size_t line = 0;
    for (;;) {
        const std::size_t end = parts[0].find('\n', line);
        commandBuffer = parts[0].substr(line, end == std::string::npos ? std::string::npos : end - line);
        executeCommandBuffer();
        if (end == std::string::npos)
            break;
        line = end + 1;
    }
    // A level change or load asked for by the text happens at the next frame.
    if (game.levelLoaded)
        stepWorld(game, 2);
    game.quitting = false;
    return 0;
}
