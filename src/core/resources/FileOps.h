#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

// Small file-system helpers: directory listing by wildcard and whole-file reads.
class FileOps {
public:
    class FileSystemNode {
    public:
        virtual ~FileSystemNode() = default;
        bool isDirectory = false;
        // File name without its directory.
        std::string name;
    };

    // Appends every non-directory entry of `directory` whose name matches the wildcard `pattern`,
    // sorted by name. `out` is not emptied first. Prints "getDirContents error" when the directory
    // cannot be read or nothing in it matches.
    static void getDirContents(const std::string& directory, const std::string& pattern,
                               std::vector<FileSystemNode*>& out);
    // Deletes every node and empties the list.
    static void freeDirContents(std::vector<FileSystemNode*>& list);
};

// Paths are written with "/" everywhere; this is the one place that would change them for
// a platform with another separator. Here it returns the path unchanged.
std::string toNativePath(const std::string& path);

// Reads a whole regular file. Returns a new[] buffer holding the bytes plus one trailing zero
// that *size does not count; the caller delete[]s it. On failure (missing, unreadable, a directory
// or other non-regular file) returns nullptr with *failed set and *size 0.
char* readDiskFile(const std::string& path, std::size_t* size, bool* failed);

// Opens a regular file for binary reading and gives its length; nullptr for anything else
// (missing, a directory, a FIFO, a device). `info`, when given, receives the open file's
// status. The caller fcloses it.
std::FILE* openRegularFile(const std::string& path, std::size_t* length, struct stat* info = nullptr);
// The same as a descriptor; -1 for anything but a regular file. `info`, when given, receives the
// open file's status. The caller closes it.
int openRegularFileDescriptor(const std::string& path, std::size_t* length, struct stat* info = nullptr);

// Runs work(context), which reads a mapped file. Another program may cut the file short
// while it runs, and touching a page past the new end raises a bus error; this returns false
// instead when that happened, and true otherwise. The work must hold no objects with
// destructors of its own that the interruption would skip, and must not nest.
bool readMappedSafely(void (*work)(void*), void* context);
