/*
 * Gives tests scratch directories, a temporary working directory, whole-file reading and writing,
 * and captured standard output. Setup that fails throws, while the destructors of the two
 * directory classes ignore errors. StdoutCapture sends output to a file in its own TempDir and
 * reads it back once.
 */
#include "support/TestFiles.h"

#include <dirent.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "bxtest-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern holds
    // the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    dirPath = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    fs::remove_all(dirPath, ec);
}

std::string TempDir::file(const std::string& relative) const
{
    return dirPath + "/" + relative;
}

ScopedWorkingDir::ScopedWorkingDir(const std::string& dir) : previous(fs::current_path().string())
{
    fs::current_path(dir);
}

ScopedWorkingDir::~ScopedWorkingDir()
{
    std::error_code ec;
    fs::current_path(previous, ec);
}

void writeFile(const std::string& path, const std::string& content)
{
    fs::path p(path);
    if (p.has_parent_path())
        fs::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool fileExists(const std::string& path)
{
    return fs::exists(path);
}

void copyGameDir(const std::string& dest)
{
    fs::copy(BX_GAME_DIR, dest, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

StdoutCapture::StdoutCapture()
{
    if (!redirect.redirectTo(dir.file("stdout.txt")))
        throw std::runtime_error("cannot capture stdout");
}

StdoutCapture::~StdoutCapture()
{
    // Ends the capture if text() was not called before; otherwise this changes nothing.
    text();
}

std::string StdoutCapture::text()
{
    if (!done) {
        // Output is restored before the file is read. Later calls return the stored text, without
        // anything printed since.
        redirect.restore();
        captured = readFile(dir.file("stdout.txt"));
        done = true;
    }
    return captured;
}

std::set<std::string> filesIn(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

int occurrences(const std::string& text, const std::string& part)
{
    // An empty part matches everywhere and would never move the search forward.
    if (part.empty())
        return 0;
    int count = 0;
    // The search resumes after each match, so "aa" is found twice in "aaaa", at 0 and 2.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
