#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>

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
