/*
 * Checks the file helpers against real files in a temporary directory: path conversion, reading a
 * whole file, listing a directory by wildcard, and reading mapped memory under a guard. The
 * listing tests make the temporary directory the working one, since they pass relative paths, and
 * capture standard output, where errors are reported. The mapping tests shrink a file after
 * mapping it, so that touching the lost page raises a real bus error.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/resources/FileOps.h"
#include "support/TestFiles.h"

namespace {

// Keeps the order of the list, so comparing the result checks the sorting as well. A directory
// among the nodes fails the test but does not stop it.
std::vector<std::string> names(const std::vector<FileOps::FileSystemNode*>& nodes)
{
    std::vector<std::string> out;
    for (const FileOps::FileSystemNode* node : nodes) {
        EXPECT_FALSE(node->isDirectory) << node->name;
        out.push_back(node->name);
    }
    return out;
}

} // namespace

// Backslashes stay too: on POSIX systems they are ordinary characters in a file name.
TEST(FileOps, ToNativePathKeepsSlashes)
{
    EXPECT_EQ(toNativePath("data/particles/particles.xml"), "data/particles/particles.xml");
    EXPECT_EQ(toNativePath("data\\a.xml"), "data\\a.xml");
    EXPECT_EQ(toNativePath(""), "");
}

TEST(FileOps, ReadDiskFileReturnsBytesWithTrailingZero)
{
    TempDir dir;
    struct Case { const char* file; std::string content; };
    // The binary case gives its length of 5, because a string built from the bare literal would
    // end at the first zero byte, after "a".
    const Case cases[] = {
        {"crlf.txt", "line one\r\nline two\r\n"},
        {"binary.bin", std::string("a\0b\xff\0", 5)},
        {"empty.txt", ""},
    };
    for (const Case& c : cases) {
        writeFile(dir.file(c.file), c.content);
        // Both results start out wrong, so the checks show that the call sets them on success as
        // well.
        bool failed = true;
        std::size_t size = 99;
        std::unique_ptr<char[]> data(readDiskFile(dir.file(c.file), &size, &failed));
        ASSERT_NE(data, nullptr) << c.file;
        EXPECT_FALSE(failed) << c.file;
        EXPECT_EQ(std::string(data.get(), size), c.content) << c.file;
        // The extra zero lies just past the reported size, so even an empty file yields a buffer
        // of one byte and not null.
        EXPECT_EQ(data[size], '\0') << c.file;
    }
}

TEST(FileOps, ReadDiskFileRefusesWhatIsNotARegularFile)
{
    TempDir dir;
    writeFile(dir.file("sub/inside.txt"), "x");
    // Opening a pipe for reading normally waits for a writer, so a reader that did not guard
    // against this would hang here.
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    const std::string paths[] = {dir.file("missing.txt"), dir.file("sub"), dir.path(), dir.file("pipe"), ""};
    for (const std::string& path : paths) {
        bool failed = false;
        std::size_t size = 99;
        char* data = readDiskFile(path, &size, &failed);
        EXPECT_EQ(data, nullptr) << path;
        delete[] data;
        EXPECT_TRUE(failed) << path;
        EXPECT_EQ(size, 0u) << path;
    }
}

TEST(FileOps, GetDirContentsListsMatchingFilesSortedWithoutDirectories)
{
    TempDir dir;
    writeFile(dir.file("saves/slot2.xml"), "<save/>");
    writeFile(dir.file("saves/Alpha.xml"), "<save/>");
    writeFile(dir.file("saves/slot1.xml"), "<save/>");
    writeFile(dir.file("saves/slot1.png"), "png");
    // The directory's name matches the pattern, yet neither it nor the file inside may be listed.
    writeFile(dir.file("saves/old.xml/inside.xml"), "a directory named like a save");
    writeFile(dir.file("saves/sub/deep.xml"), "<save/>");
    writeFile(dir.file("data/adventures/story.xml"), "<adventure/>");
    writeFile(dir.file("data/adventures.xml"), "beside the directory, not in it");
    ScopedWorkingDir cwd(dir.path());

    std::vector<FileOps::FileSystemNode*> nodes;
    nodes.push_back(new FileOps::FileSystemNode);
    // The listing must add to what the list already holds and sort only its own part: sorted as a
    // whole, "Alpha.xml" would come before "kept".
    nodes[0]->name = "kept";
    StdoutCapture capture;
    FileOps::getDirContents("saves", "*.xml", nodes);
    EXPECT_EQ(names(nodes), (std::vector<std::string>{"kept", "Alpha.xml", "slot1.xml", "slot2.xml"}));
    FileOps::freeDirContents(nodes);
    EXPECT_TRUE(nodes.empty());

    // Without the final slash, simply joining directory and pattern would give
    // "data/adventures*.xml" and find the file beside the directory.
    for (const char* adventures : {"data/adventures/", "data/adventures"}) {
        FileOps::getDirContents(adventures, "*.xml", nodes);
        EXPECT_EQ(names(nodes), (std::vector<std::string>{"story.xml"})) << adventures;
        FileOps::freeDirContents(nodes);
    }
    FileOps::getDirContents("saves", "slot?.*", nodes);
    EXPECT_EQ(names(nodes), (std::vector<std::string>{"slot1.png", "slot1.xml", "slot2.xml"}));
    FileOps::freeDirContents(nodes);
    EXPECT_EQ(capture.text(), "");
}

TEST(FileOps, GetDirContentsReportsWhenNothingCanBeSearched)
{
    TempDir dir;
    writeFile(dir.file("saves/readme.txt"), "no saves yet");
    ScopedWorkingDir cwd(dir.path());
    // A directory with no match, a missing one and a file in a directory's place all give the same
    // message and an empty list.
    const char* const directories[] = {"saves", "nosuchdir", "saves/readme.txt"};
    for (const char* directory : directories) {
        std::vector<FileOps::FileSystemNode*> nodes;
        StdoutCapture capture;
        FileOps::getDirContents(directory, "*.xml", nodes);
        EXPECT_EQ(capture.text(), "getDirContents error\n") << directory;
        EXPECT_TRUE(nodes.empty()) << directory;
    }
}

namespace {

struct Touch {
    // Volatile makes the compiler really perform the read, which is the whole point of it.
    const volatile unsigned char* at;
    int seen;
};

void touchPage(void* context)
{
    Touch* touch = static_cast<Touch*>(context);
    // When the read faults, the assignment is never reached, so seen keeps its starting 0.
    touch->seen = touch->at[0];
}

// A two-page file mapped whole, then cut to one page behind the mapping's back.
class CutShortMapping : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Memory is mapped in whole pages, so the cut must fall on a page boundary. With pages of
        // 4096 bytes, the file shrinks from 8192 to 4096 and offset 4096 is the first lost byte.
        page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        writeFile(path, std::string(2 * page, 'b'));
        int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        // A mapping outlives its descriptor, so the file can be closed straight away.
        void* view = ::mmap(nullptr, 2 * page, PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        ASSERT_NE(view, MAP_FAILED);
        bytes = static_cast<const unsigned char*>(view);
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(page)), 0);
    }
    void TearDown() override { ::munmap(const_cast<unsigned char*>(bytes), 2 * page); }

    TempDir dir;
    // Built from dir, so it must be declared after it.
    const std::string path = dir.file("mapped.bin");
    std::size_t page = 0;
    const unsigned char* bytes = nullptr;
};

} // namespace

TEST_F(CutShortMapping, ReadsOfTheRemainingPartWorkAndReadsPastTheEndReportFalse)
{
    Touch kept{bytes, 0};
    EXPECT_TRUE(readMappedSafely(touchPage, &kept));
    EXPECT_EQ(kept.seen, 'b');

    Touch gone{bytes + page, 0};
    EXPECT_FALSE(readMappedSafely(touchPage, &gone));
    EXPECT_EQ(gone.seen, 0);
    // The guard is ready for the next read, and lets good reads through again.
    EXPECT_FALSE(readMappedSafely(touchPage, &gone));
    EXPECT_TRUE(readMappedSafely(touchPage, &kept));
}

TEST_F(CutShortMapping, ABusErrorOutsideTheGuardStillEndsTheProgram)
{
    Touch kept{bytes, 0};
    ASSERT_TRUE(readMappedSafely(touchPage, &kept)); // the handler is in place
    Touch gone{bytes + page, 0};
    // The statement runs in a child process, so the test program itself survives. A handler that
    // swallowed faults from outside the guard would fail here.
    EXPECT_DEATH(touchPage(&gone), "");
}
