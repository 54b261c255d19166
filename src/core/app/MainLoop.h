#pragma once

class Game;

// Drains the SDL event queue into the game's input manager, in queue order. A quit event sets
// the quitting flag; the rest of that drain still reaches its targets.
void pollEvents(Game& game);

// One pass of the main loop: the events, then one frame unless they asked to quit. Console
// input and key binds run commands while the events are handled, so an exception from either
// half is dropped and the next pass starts afresh; events still queued behind the one that
// failed are handled by that next pass.
void runMainLoopPass(Game& game);

// After the loop: a save asked for in the pass that quit ("savegame name; quit" on a key, in a
// script or typed) waits for a frame that would never come, so one more frame writes it.
void finishPendingSave(Game& game);

// Keeps memory freed at the end of a frame in the process for the next one. Mesa frees large
// buffers after every frame; with the C library's default thresholds the top of the heap then
// goes back to the kernel and returns as thousands of page faults in the next frame, or not,
// depending on what happens to lie above those buffers. Called once, before the first window.
void keepFrameMemory();
