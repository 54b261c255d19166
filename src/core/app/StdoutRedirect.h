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
    bool redirectTo(const std::string& path);
    // Returns standard output to where it pointed before redirectTo; harmless when not redirected.
    void restore();
    bool isRedirected() const { return savedFd >= 0; }

private:
    int savedFd = -1;
};
