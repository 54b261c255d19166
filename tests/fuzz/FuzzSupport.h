#pragma once
// Shared by the fuzz targets: a scratch copy of the run directory to work in, the real game
// started once per process, and the game clock driven by the target.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/app/Game.h"

// Makes a scratch copy of game/ the working directory (once per process).
void enterScratchGameDir();

// The running game (Game::init in a window on $DISPLAY, sound on SDL's dummy driver), started
// once per process in the scratch directory. Commands that write files outside it or change the
// window are replaced by no-ops, so fuzzed console text cannot touch the machine.
Game& startedGame();

// Shuts the started game down as the game does when it quits (nothing when none was started),
// so SDL's audio thread is not still running while the process ends and its leak check runs.
void stopStartedGame();

// Runs `count` steps of the world, 25 ms of game time each.
void stepWorld(Game& game, int count);

// Writes the fuzz input to `path` (relative to the scratch directory).
void writeInput(const std::string& path, const uint8_t* data, std::size_t size);
