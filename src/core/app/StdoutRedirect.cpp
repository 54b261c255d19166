#include "core/app/StdoutRedirect.h"

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

StdoutRedirect::~StdoutRedirect()
{
    restore();
}

bool StdoutRedirect::redirectTo(const std::string& path)
{
    std::cout.flush();
    std::fflush(stdout);
    int fileFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fileFd < 0)
        return false;
    if (fileFd == STDOUT_FILENO && savedFd < 0) {
        // Started with standard output closed: the file took its number and is the output now.
        // Closing it as below would lose the whole log and hand the number to the next file
        // opened, a save or the config, for whatever is printed.
        wasClosed = true;
        writable();
        return true;
    }
    int saved = savedFd >= 0 ? savedFd : ::dup(STDOUT_FILENO);
    if (saved < 0 || ::dup2(fileFd, STDOUT_FILENO) < 0) {
        ::close(fileFd);
        if (saved >= 0 && saved != savedFd)
            ::close(saved);
        return false;
    }
    ::close(fileFd);
    savedFd = saved;
    writable();
    return true;
}

void StdoutRedirect::writable()
{
    // A line written before, to an output that was closed or full, left the streams failed, and
    // a failed stream writes nothing more.
    std::cout.clear();
    std::clearerr(stdout);
}

void StdoutRedirect::restore()
{
    if (wasClosed) {
        std::cout.flush();
        std::fflush(stdout);
        ::close(STDOUT_FILENO);
        wasClosed = false;
        return;
    }
    if (savedFd < 0)
        return;
    std::cout.flush();
    std::fflush(stdout);
    ::dup2(savedFd, STDOUT_FILENO);
    ::close(savedFd);
    savedFd = -1;
}
