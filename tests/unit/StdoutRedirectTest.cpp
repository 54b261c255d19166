#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

#include "core/app/StdoutRedirect.h"
#include "support/TestFiles.h"

TEST(StdoutRedirect, SendsOutputToFileAndBack)
{
    TempDir dir;
    {
        StdoutRedirect redirect;
        ASSERT_TRUE(redirect.redirectTo(dir.file("log.txt")));
        std::cout << "game starting" << std::endl;
        std::printf("from printf\n");
        redirect.restore();
        EXPECT_FALSE(redirect.isRedirected());
    }
    EXPECT_EQ(readFile(dir.file("log.txt")), "game starting\nfrom printf\n");
    // Restored stdout must still be usable: capture again and check it arrives.
    StdoutCapture capture;
    std::cout << "after" << std::endl;
    EXPECT_EQ(capture.text(), "after\n");
}

TEST(StdoutRedirect, UnwritablePathLeavesOutputAlone)
{
    StdoutRedirect redirect;
    EXPECT_FALSE(redirect.redirectTo("/nonexistent-dir/x/log.txt"));
    EXPECT_FALSE(redirect.isRedirected());
    redirect.restore();
}

// A game started with its standard output closed (some launchers do that) still writes its log,
// and the files it opens later never take the output's place.
TEST(StdoutRedirect, AClosedStandardOutputIsReplacedByTheFile)
{
    TempDir dir;
    std::cout.flush();
    std::fflush(stdout);
    const int kept = ::dup(STDOUT_FILENO);
    ASSERT_GE(kept, 0);
    ::close(STDOUT_FILENO);
    // As "game starting" does: the write fails and leaves the stream failed.
    std::cout << "nowhere" << std::endl;

    bool redirected = false;
    int laterFile = -1;
    bool openAfterRestore = true;
    {
        StdoutRedirect redirect;
        redirected = redirect.redirectTo(dir.file("log.txt"));
        std::cout << "logged" << std::endl;
        std::printf("printed\n");
        std::fflush(stdout);
        laterFile = ::open(dir.file("save.xml").c_str(), O_WRONLY | O_CREAT, 0644);
        std::cout << "still logged" << std::endl;
        ::close(laterFile);
        redirect.restore();
        openAfterRestore = ::fcntl(STDOUT_FILENO, F_GETFD) != -1;
    }
    ::dup2(kept, STDOUT_FILENO);
    ::close(kept);
    std::cout.clear();

    EXPECT_TRUE(redirected);
    EXPECT_NE(laterFile, STDOUT_FILENO);
    EXPECT_EQ(readFile(dir.file("log.txt")), "logged\nprinted\nstill logged\n");
    EXPECT_EQ(readFile(dir.file("save.xml")), "");
    EXPECT_FALSE(openAfterRestore) << "restoring brings back the closed output";
}
