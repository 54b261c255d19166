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
    int saved = savedFd >= 0 ? savedFd : ::dup(STDOUT_FILENO);
    if (saved < 0 || ::dup2(fileFd, STDOUT_FILENO) < 0) {
        ::close(fileFd);
        if (saved >= 0 && saved != savedFd)
            ::close(saved);
        return false;
    }
    ::close(fileFd);
    savedFd = saved;
    return true;
}

void StdoutRedirect::restore()
{
    if (savedFd < 0)
        return;
    std::cout.flush();
    std::fflush(stdout);
    ::dup2(savedFd, STDOUT_FILENO);
    ::close(savedFd);
    savedFd = -1;
}
