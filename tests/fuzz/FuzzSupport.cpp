/*
 * Runs one real game per process for the fuzz targets, inside a temporary copy of the game
 * directory and on a clock that moves only when a target steps the world. Starting the game enters
 * the scratch directory first, so relative paths used by the game and by the inputs resolve inside
 * the copy. Function statics make both setups happen once, and the game's state carries over from
 * one input to the next.
 */
#include "fuzz/FuzzSupport.h"

#include <SDL/SDL.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include "core/console/GameCommand.h"
#include "core/util/BasicTimer.h"
#include "support/TestFiles.h"

namespace {

float fuzzTicks = 1000.0f;

} // namespace

void enterScratchGameDir()
{
    static std::unique_ptr<TempDir> dir;
    // Declared after dir so that it is destroyed first at exit, while the directory still exists.
    static std::unique_ptr<ScopedWorkingDir> cwd;
    if (dir)
        return;
    dir.reset(new TempDir());
    copyGameDir(dir->path());
    cwd.reset(new ScopedWorkingDir(dir->path()));
    // A small window, no first-run desktop mode.
    writeFile("data/config.txt", "exec defaultconfig.txt\nfirstrun 0\nvidwidth 320\nvidheight 240\n"
                                 "vidfullscreen 0\n");
}

Game& startedGame()
{
    static bool started = false;
    if (started)
        return gameInstance;
    enterScratchGameDir();
    // Set before init, which starts video and sound; the final 0 keeps a value the caller has
    // already exported.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setTickSource([] { return fuzzTicks; });
    if (!std::getenv("DISPLAY") || !gameInstance.init()) {
        std::cerr << "The fuzz target needs the game running on a display (source tools/xvfb.sh; start_xvfb)"
                  << std::endl;
        std::abort();
    }
    // Files written anywhere a fuzzed path names, a resized or grabbing window: none of it says
    // anything about the readers and all of it would reach beyond the scratch directory.
    for (const char* name : {"condump", "dumptextures", "screenshot", "writeconfig", "playerinfo", "vidrestart",
                             "resdbg", "lockmouse", "unlockmouse", "sdlinfo"}) {
        if (GameCommand* command = findCommand(name))
            command->handler = [] {};
    }
    started = true;
    return gameInstance;
}

void stopStartedGame()
{
    if (!gameInstance.renderer)
        return;
    gameInstance.shutdown();
    SDL_Quit();
}

void stepWorld(Game& game, int count)
{
    for (int i = 0; i < count; ++i) {
        // The clock moves before the game reads it: four steps from 1000 end at 1100.
        fuzzTicks += 25.0f;
        game.updateTicks();
        game.updateWorld();
    }
}

void writeInput(const std::string& path, const uint8_t* data, std::size_t size)
{
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
