#include "core/app/ScratchFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <vector>

namespace {

// A writer locks its file a moment after mkstemp made it; one younger than this may be in
// that moment, so it is left for a later start.
const std::time_t leftAfterSeconds = 60;
const std::size_t uniqueLetters = 6;

bool isScratchName(const std::string& name, const std::string& prefix)
{
    if (name.size() != prefix.size() + uniqueLetters || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

// The file at the path when it is a plain old one that nobody has locked: its name is removed
// while the lock is held, and only while the name still leads to the file that was tested.
bool removeIfAbandoned(const std::string& path, std::time_t now)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool removed = false;
    struct stat opened;
    if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && now - opened.st_mtime >= leftAfterSeconds &&
        ::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        struct stat named;
        if (::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            removed = ::unlink(path.c_str()) == 0;
    }
    ::close(descriptor);
    return removed;
}

} // namespace

int openScratchFile(std::string& pattern)
{
    const int descriptor = ::mkstemp(&pattern[0]);
    if (descriptor < 0)
        return -1;
    if (::flock(descriptor, LOCK_EX) != 0) {
        // Unlocked, a start of another copy could take it for a crash's leftover.
        ::close(descriptor);
        std::remove(pattern.c_str());
        return -1;
    }
    return descriptor;
}

int clearStaleScratchFiles(const std::string& directory, const std::string& prefix)
{
    DIR* listing = ::opendir(directory.c_str());
    if (!listing)
        return 0;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        if (isScratchName(entry->d_name, prefix))
            names.push_back(entry->d_name);
    }
    ::closedir(listing);

    const std::time_t now = std::time(nullptr);
    int removed = 0;
    for (const std::string& name : names) {
        const std::string path = directory + "/" + name;
        if (removeIfAbandoned(path, now)) {
            std::cout << "Removed " << path << ", a file left half-written by an earlier run" << std::endl;
            ++removed;
        }
    }
    return removed;
}
