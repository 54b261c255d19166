#pragma once
#include <set>
#include <string>

#include "core/app/StdoutRedirect.h"

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dirPath; }
    // path() + "/" + relative
    std::string file(const std::string& relative) const;

private:
    std::string dirPath;
};

// Makes `dir` the working directory for the lifetime of the object.
class ScopedWorkingDir {
public:
    explicit ScopedWorkingDir(const std::string& dir);
    ~ScopedWorkingDir();

private:
    std::string previous;
};

// Writes `content` to `path`, creating missing parent directories.
void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
// How many times `part` stands in `text`, counted without overlaps.
int occurrences(const std::string& text, const std::string& part);

// The names in a directory, without the hidden ones; empty when it cannot be read.
std::set<std::string> filesIn(const std::string& dir);

// Copies the shipped run directory (game/) into `dest`, so tests never touch tracked files.
void copyGameDir(const std::string& dest);

// Collects everything written to standard output while it lives.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    // Stops capturing (if still running) and returns what was written.
    std::string text();

private:
    TempDir dir;
    StdoutRedirect redirect;
    std::string captured;
    bool done = false;
};
