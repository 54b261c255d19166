#pragma once
// Scratch files that a save or the config is written into before they are moved over the real
// file. Each is locked for as long as its writer has it open, so a later start can tell the
// ones a crash left behind from those another running copy is still writing.

#include <string>

// mkstemp on the pattern (ending in "XXXXXX", replaced by the file's name), the file locked
// for the writer; -1 when it cannot be made. The lock goes with the last close.
int openScratchFile(std::string& pattern);

// Removes the scratch files in the directory whose names are the prefix followed by mkstemp's
// six characters, that nobody holds locked and that are older than a minute (a writer locks
// its file right after making it); each one removed is named on standard output. Returns how
// many went.
int clearStaleScratchFiles(const std::string& directory, const std::string& prefix);
