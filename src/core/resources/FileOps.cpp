/*
 * Lists directories, reads whole files and guards reads of mapped memory. The file openers are
 * layered: readDiskFile goes through openRegularFile, which wraps the descriptor from
 * openRegularFileDescriptor, so the regular-file test sits in one place. The guard is separate:
 * readMappedSafely installs one SIGBUS handler for the process and leaves a jump target in a
 * per-thread pointer, which the handler uses to abandon the read.
 */
#include "core/resources/FileOps.h"

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <iostream>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

void FileOps::getDirContents(const std::string& directory, const std::string& pattern,
                             std::vector<FileSystemNode*>& out)
{
    // "data/adventures" and "data/adventures/" mean the same directory.
    std::string search = directory;
    if (!search.empty() && search.back() != '/')
        search += '/';
    search += pattern;

    // A pattern may carry directory parts of its own; only the last component is a wildcard.
    std::string::size_type slash = search.rfind('/');
    // "data" with "*.xml" splits into "data" and "*.xml"; with no slash at all the current
    // directory is searched. A pattern directly under the root leaves an empty part, mended below.
    std::string dirPart = slash == std::string::npos ? "." : search.substr(0, slash);
    std::string namePattern = slash == std::string::npos ? search : search.substr(slash + 1);
    if (dirPart.empty())
        dirPart = "/";

    DIR* dir = ::opendir(dirPart.c_str());
    if (dir == nullptr) {
        std::cout << "getDirContents error" << std::endl;
        return;
    }

    bool anyMatch = false;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (::fnmatch(namePattern.c_str(), name, 0) != 0)
            continue;
        // Set before the directory test, so a pattern that matches only subdirectories adds
        // nothing yet prints no error.
        anyMatch = true;
        struct stat info;
        std::string full = dirPart + "/" + name;
        // stat follows links, so a link to a directory is skipped, while an entry whose stat fails
        // stays in the list.
        if (::stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        names.push_back(name);
    }
    ::closedir(dir);

    if (!anyMatch) {
        std::cout << "getDirContents error" << std::endl;
        return;
    }
    // readdir promises no order. This one compares bytes, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        FileSystemNode* node = new FileSystemNode;
        node->isDirectory = false;
        node->name = name;
        out.push_back(node);
    }
}

void FileOps::freeDirContents(std::vector<FileSystemNode*>& list)
{
    for (FileSystemNode* node : list)
        delete node;
    list.clear();
}

std::string toNativePath(const std::string& path)
{
    return path;
}

int openRegularFileDescriptor(const std::string& path, std::size_t* length, struct stat* info)
{
    // Non-blocking, so that opening a FIFO does not hang; only regular files hold data, and
    // for them the flag changes nothing.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status;
    // Asks the open descriptor, not the path, so the status describes the very file opened even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (length != nullptr)
        *length = static_cast<std::size_t>(status.st_size);
    if (info != nullptr)
        *info = status;
    return fd;
}

std::FILE* openRegularFile(const std::string& path, std::size_t* length, struct stat* info)
{
    int fd = openRegularFileDescriptor(path, length, info);
    if (fd < 0)
        return nullptr;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor and fclose closes both; on failure it must still
    // be closed here.
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

char* readDiskFile(const std::string& path, std::size_t* size, bool* failed)
{
    bool dummyFailed;
    std::size_t dummySize;
    if (failed == nullptr)
        failed = &dummyFailed;
    if (size == nullptr)
        size = &dummySize;
    *failed = true;
    *size = 0;

    std::size_t length = 0;
    std::FILE* file = openRegularFile(path, &length);
    if (file == nullptr)
        return nullptr;
    // The parentheses zero the buffer, which supplies the trailing zero: 5 bytes of file get 6
    // bytes of buffer.
    char* buffer = new (std::nothrow) char[length + 1]();
    if (buffer == nullptr) {
        std::fclose(file);
        return nullptr;
    }
    std::size_t got = length == 0 ? 0 : std::fread(buffer, 1, length, file);
    // A short read alone is no failure, and the error flag must be read before fclose ends the
    // stream.
    bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        delete[] buffer;
        return nullptr;
    }
    // A file that shrank since fstat keeps zeros after what arrived.
    *size = got;
    *failed = false;
    return buffer;
}

namespace {

// Null outside a guarded read. A fault is delivered to the thread that caused it, so each thread
// needs its own target.
thread_local sigjmp_buf* mappedReadJump = nullptr;
struct sigaction previousBusAction;

void onBusError(int signal, siginfo_t* info, void* context)
{
    if (mappedReadJump != nullptr)
        siglongjmp(*mappedReadJump, 1);
    // Not ours: whoever handled it before (a debugger, a fuzzer), or the default end.
    if (previousBusAction.sa_flags & SA_SIGINFO) {
        previousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    if (previousBusAction.sa_handler != SIG_IGN && previousBusAction.sa_handler != SIG_DFL) {
        previousBusAction.sa_handler(signal);
        return;
    }
    ::sigaction(SIGBUS, &previousBusAction, nullptr);
    ::raise(SIGBUS);
}

void installBusHandler()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = onBusError;
    // Without SA_NODEFER, jumping out would leave SIGBUS blocked and the next fault would end the
    // process.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previousBusAction);
}

} // namespace

bool readMappedSafely(void (*work)(void*), void* context)
{
    static std::once_flag installed;
    // Once only: a second install would save onBusError as its own predecessor, and an unguarded
    // fault would then call it endlessly.
    std::call_once(installed, installBusHandler);
    sigjmp_buf jump;
    // No signal mask saved (a system call on every read): the handler runs with SA_NODEFER, so
    // jumping out of it leaves the mask as it was.
    if (sigsetjmp(jump, 0) != 0) {
        // Reached by the jump from onBusError. The buffer dies with this frame, so the pointer
        // must not outlive it.
        mappedReadJump = nullptr;
        return false;
    }
    mappedReadJump = &jump;
    work(context);
    mappedReadJump = nullptr;
    return true;
}
