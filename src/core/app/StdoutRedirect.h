#pragma once
#include <string>

// Sends the process's standard output to a file and brings the real one back later.
// The real descriptor is kept with dup() so that restoring needs no console device.
class StdoutRedirect {
public:
    StdoutRedirect() = default;
    ~StdoutRedirect();
    StdoutRedirect(const StdoutRedirect&) = delete;
    StdoutRedirect& operator=(const StdoutRedirect&) = delete;

    // Truncates or creates `path`; false (and output unchanged) when it cannot be opened.
    // Also when standard output was closed, which the file then replaces.
    bool redirectTo(const std::string& path);
    // Returns standard output to where it pointed before redirectTo; harmless when not redirected.
    void restore();
    bool isRedirected() const { return savedFd >= 0 || wasClosed; }

private:
    void writable();

    int savedFd = -1;
    // Standard output was closed before: the file stands in its place, and restoring closes it.
    bool wasClosed = false;
};
