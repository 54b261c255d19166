/*
 * Exercises the lookup of game resources, first on disk and then in zip archives, through the
 * shared resourceManager and through managers built inside a test. Before each test the fixture
 * zips fresh files, makes its own directory current and reloads the archive list, in that order,
 * because data.zip is named relative to the working directory. Most tests compare the printed text
 * exactly, so the wording and order of messages are part of what is checked; output that doesn't
 * matter is swallowed by a StdoutCapture for the rest of its scope. The shared manager outlives
 * each test, so teardown has to restore it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tinyxml.h>

#include "core/resources/ResourceManager.h"
#include "support/TestFiles.h"

namespace {

// Runs in dir, so member names and the archive path in args are relative to it. The args reach the
// shell unquoted and are split there; a name holding a backslash must bring its own single quotes.
void runZip(const std::string& dir, const std::string& args)
{
    // -X leaves out extra file attributes, so member data follows directly after the name in a
    // local header. LoadXmlDocumentFailures counts on that when it patches bytes by offset.
    std::string command = "cd '" + dir + "' && zip -q -X " + args + " >/dev/null";
    // A fatal assertion returns from this helper only; the calling test carries on, with the
    // failure recorded.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A run directory whose data.zip holds the members below; the shared resourceManager is pointed
// at it for the test and back at the original working directory's data.zip afterwards.
class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string staging = dir.file("staging");
        writeFile(staging + "/data/config.txt", "bind a +attack\n");
        writeFile(staging + "/data/both.txt", "from the archive");
        writeFile(staging + "/data/level.xml", "<level name=\"one\"><body type=\"door\"/></level>\n");
        writeFile(staging + "/data/broken.xml", "<level><body></level>\n");
        // On a POSIX disk the backslash is an ordinary character: this makes a file called
        // data\back.xml beside the data directory, not inside it.
        writeFile(staging + "/data\\back.xml", "<back/>");
        writeFile(staging + "/data\\dup.txt", "stored with a backslash");
        // Together with the line above this gives two members whose names differ only in the
        // separator, with different texts to show which one was picked.
        writeFile(staging + "/data/dup.txt", "stored with a slash");
        writeFile(staging + "/data/sub/deep.txt", "deep");
        // The explicit length keeps the zero byte and what follows; built from the bare literal,
        // the string would end after abc.
        writeFile(staging + "/data/zero.txt", std::string("abc\0def", 7));
        writeFile(staging + "/empty.xml", "");
        // Recursing into data doesn't reach the two backslash files, which lie next to it, so they
        // are named one by one.
        runZip(staging, "-r ../data.zip data 'data\\back.xml' 'data\\dup.txt'");
        // Adds to the archive made by the previous call, which is why that call comes first.
        runZip(staging, "-Z store ../data.zip empty.xml");
        // Lies in the run directory, not in staging, and differs from the zipped text, so the
        // content read tells which source was used.
        writeFile(dir.file("data/both.txt"), "from the disk");

        workingDir.reset(new ScopedWorkingDir(dir.path()));
        StdoutCapture quiet;
        resourceManager.closeArchives();
        resourceManager.addArchive("data.zip");
    }

    void TearDown() override
    {
        // Has to come before the reload: while the temporary directory is still current, data.zip
        // would mean the test's archive.
        workingDir.reset();
        StdoutCapture quiet;
        resourceManager.closeArchives();
        resourceManager.addArchive("data.zip");
    }

    // Reads through a manager and returns what it printed.
    static std::string read(ResourceManager& manager, const std::string& name, std::unique_ptr<char[]>& data,
                            bool& failed, std::size_t& size)
    {
        failed = false;
        // A value no test file has as its size, so a miss that reports 0 proves that the manager
        // wrote it.
        size = 12345;
        StdoutCapture capture;
        // The caller owns the returned array. Resetting also frees the buffer of an earlier read,
        // so one pointer can serve several calls.
        data.reset(manager.getFileBytes(name, &failed, &size));
        return capture.text();
    }

    TempDir dir;
    std::unique_ptr<ScopedWorkingDir> workingDir;
};

} // namespace

TEST_F(ResourceManagerTest, DiskComesBeforeTheArchive)
{
    std::unique_ptr<char[]> data;
    bool failed;
    std::size_t size;
    EXPECT_EQ(read(resourceManager, "data/both.txt", data, failed, size), "Found on disk: data/both.txt\n");
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(std::string(data.get(), size), "from the disk");
    // The buffer holds one zero byte beyond the reported size, which doesn't count it.
    EXPECT_EQ(data[size], '\0');

    // This file is only in the archive: the failed disk lookup is still printed, and the
    // successful archive read adds nothing.
    EXPECT_EQ(read(resourceManager, "data/config.txt", data, failed, size), "NOT Found on disk: data/config.txt\n");
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(std::string(data.get(), size), "bind a +attack\n");
    EXPECT_EQ(data[size], '\0');
}

TEST_F(ResourceManagerTest, ArchiveNamesMatchExactly)
{
    // Each name is a near miss: wrong case, a backslash where the member has a slash, a missing
    // leading directory, a step above the root, a directory, or nothing at all. Separators are
    // matched in one direction only: data\back.xml is found as data/back.xml, but data/config.txt
    // isn't found as data\config.txt.
    const char* const misses[] = {"Data/Config.txt", "data/CONFIG.TXT", "data\\config.txt", "config.txt",
                                  "../data/config.txt", "data/sub", "sub/deep.txt", ""};
    for (const char* name : misses) {
        std::unique_ptr<char[]> data;
        bool failed;
        std::size_t size;
        EXPECT_EQ(read(resourceManager, name, data, failed, size), std::string("NOT Found on disk: ") + name +
                                                                       "\nNULL ZipResultsBundle\nNULL PTR getting Zip file bytes\n");
        EXPECT_EQ(data, nullptr) << name;
        EXPECT_TRUE(failed) << name;
        EXPECT_EQ(size, 0u) << name;
    }
    StdoutCapture quiet;
    EXPECT_EQ(readTextResource("data\\back.xml"), "<back/>");
}

// A name the disk would resolve to a file finds that member in the archive too, and a member a
// Windows tool stored with backslashes is found under slashes; an exact name still wins.
TEST_F(ResourceManagerTest, NamesMeaningTheSamePathFindTheMember)
{
    // The first three names reduce to data/sub/deep.txt; in the third, x/.. cancels out although
    // the archive has no x. The two dup names both exist as stored, so each must give its own
    // text.
    const struct { const char* name; const char* text; } cases[] = {
        {"data/./sub//deep.txt", "deep"},
        {"./data/sub/deep.txt", "deep"},
        {"data/x/../sub/deep.txt", "deep"},
        {"data/back.xml", "<back/>"},
        {"data/dup.txt", "stored with a slash"},
        {"data\\dup.txt", "stored with a backslash"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<char[]> data;
        bool failed;
        std::size_t size;
        read(resourceManager, c.name, data, failed, size);
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_FALSE(failed) << c.name;
        EXPECT_EQ(std::string(data.get(), size), c.text) << c.name;
    }
    TiXmlDocument document;
    StdoutCapture quiet;
    // Needs both rules at once: the path reduces to data/back.xml, which the archive holds only as
    // data\back.xml.
    EXPECT_TRUE(loadXmlDocument(document, "data/sub/../back.xml"));
    ASSERT_NE(document.RootElement(), nullptr);
    EXPECT_STREQ(document.RootElement()->Value(), "back");
}

TEST_F(ResourceManagerTest, FirstArchiveHoldingTheNameWins)
{
    writeFile(dir.file("more/data/config.txt"), "second archive");
    writeFile(dir.file("more/data/extra.txt"), "only here");
    // One name is also in data.zip and the other is new, so the lookups below can show both the
    // precedence and the fall-through to the second archive.
    runZip(dir.file("more"), "../more.zip data/config.txt data/extra.txt");

    std::unique_ptr<ResourceManager> owner;
    {
        StdoutCapture quiet;
        // The constructor opens data.zip by itself, which is why one addArchive call leads to two
        // archives below.
        owner.reset(new ResourceManager);
        EXPECT_TRUE(owner->addArchive("more.zip"));
    }
    ResourceManager& manager = *owner;
    ASSERT_EQ(manager.getArchives().size(), 2u);
    // The caller owns the bundle, while its zip pointer refers to an archive held in the manager's
    // list.
    std::unique_ptr<ZipResultsBundle> bundle(manager.findEntry("data/config.txt"));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->zip, manager.getArchives()[0].get());
    EXPECT_EQ(bundle->entry->name, "data/config.txt");
    bundle.reset(manager.findEntry("data/extra.txt"));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->zip, manager.getArchives()[1].get());
    EXPECT_EQ(manager.findEntry("data/none.txt"), nullptr);

    StdoutCapture capture;
    // A rejected name isn't added to the list, unlike the missing data.zip in the next test, which
    // stays listed with no entries.
    EXPECT_FALSE(manager.addArchive(""));
    EXPECT_EQ(capture.text(), "Failed to load \n");
    EXPECT_EQ(manager.getArchives().size(), 2u);
    manager.closeArchives();
    EXPECT_TRUE(manager.getArchives().empty());
}

TEST_F(ResourceManagerTest, MissingArchiveStaysListedWithoutMembers)
{
    std::remove("data.zip");
    std::unique_ptr<ResourceManager> manager;
    {
        StdoutCapture capture;
        manager.reset(new ResourceManager);
        EXPECT_EQ(capture.text(), "couldn't open file, exiting\n");
    }
    ASSERT_EQ(manager->getArchives().size(), 1u);
    EXPECT_TRUE(manager->getArchives()[0]->getEntries().empty());

    std::unique_ptr<char[]> data;
    bool failed;
    std::size_t size;
    EXPECT_EQ(read(*manager, "data/config.txt", data, failed, size),
              "NOT Found on disk: data/config.txt\nNULL ZipResultsBundle\nNULL PTR getting Zip file bytes\n");
    EXPECT_TRUE(failed);
    // The disk lookup doesn't depend on the archive, so this file is still read.
    EXPECT_EQ(read(*manager, "data/both.txt", data, failed, size), "Found on disk: data/both.txt\n");
}

// An author who zips a level pack again while the game runs finds it as it is now: its
// directory, read at the start, was kept, so a member made anew read as damaged ("CRC
// mismatch"), a new member was not there, and an archive made only after the start was never read.
TEST_F(ResourceManagerTest, AnArchiveMadeAgainWhileTheGameRunsIsReadAsItIsNow)
{
    std::string printed;
    // Each call overwrites printed, so a failing check shows the output of the latest load. A
    // failed load yields "unreadable" in place of a name and so shows up as an ordinary mismatch.
    auto levelName = [&printed](const std::string& file) -> std::string {
        TiXmlDocument document;
        StdoutCapture capture;
        const bool read = loadXmlDocument(document, file);
        printed = capture.text();
        return read ? document.RootElement()->Attribute("name") : "unreadable";
    };
    EXPECT_EQ(levelName("data/level.xml"), "one");

    const std::string staging = dir.file("staging");
    writeFile(staging + "/data/level.xml", "<level name=\"two\"><body type=\"door\"/></level>\n");
    writeFile(staging + "/data/added.xml", "<level name=\"added\"/>\n");
    // Zip updates the existing archive: level.xml is replaced and added.xml joins it, without the
    // manager being told.
    runZip(staging, "-r ../data.zip data");
    EXPECT_EQ(levelName("data/level.xml"), "two") << printed;
    // Searched for rather than compared whole, since the load prints its disk message as well.
    EXPECT_NE(printed.find("data.zip has changed since its directory was read; reading it again\n"), std::string::npos)
        << printed;
    EXPECT_EQ(levelName("data/added.xml"), "added") << printed;
    // No notice of a change this time: the load before it has already read the directory again.
    EXPECT_EQ(printed, "NOT Found on disk: data/added.xml\n");

    std::remove("data.zip");
    std::string reason;
    {
        TiXmlDocument document;
        StdoutCapture quiet;
        EXPECT_FALSE(loadXmlDocument(document, "data/added.xml", &reason));
    }
    EXPECT_EQ(reason, "there is no such file on disk or in data.zip");

    // Missing at the start and made later.
    runZip(staging, "-r ../data.zip data");
    EXPECT_EQ(levelName("data/added.xml"), "added") << printed;
}

TEST_F(ResourceManagerTest, LoadXmlDocumentFromTheArchive)
{
    TiXmlDocument document;
    StdoutCapture capture;
    ASSERT_TRUE(loadXmlDocument(document, "data/level.xml"));
    EXPECT_EQ(capture.text(), "NOT Found on disk: data/level.xml\n");
    TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "level");
    EXPECT_STREQ(root->Attribute("name"), "one");
    ASSERT_NE(root->FirstChildElement("body"), nullptr);
    EXPECT_STREQ(root->FirstChildElement("body")->Attribute("type"), "door");
}

TEST_F(ResourceManagerTest, LoadXmlDocumentFailures)
{
    // A member the reader cannot decode, and one whose bytes no longer match their CRC.
    std::string bytes = readFile("data.zip");
    // Local headers come before the central directory in a zip, so the first hit is the name in
    // the member's local header.
    std::string::size_type at = bytes.find("data/level.xml");
    ASSERT_NE(at, std::string::npos);
    // The fixed part of a local header is 30 bytes and the name follows it, so at - 30 is its
    // start and the method field sits at offset 8. The central directory keeps its old method, so
    // the expected message shows that the local header's value is the one used.
    bytes[at - 30 + 8] = 12; // local header method: bzip2
    at = bytes.find(std::string("data\\back.xml"));
    ASSERT_NE(at, std::string::npos);
    // The name is 13 characters long, so this is the third data byte. If the member is stored, the
    // a of <back/> goes from 0x61 to 0x60; the length stays the same and only the CRC can tell.
    bytes[at + 13 + 2] ^= 0x01; // inside the stored-or-deflated data of data\back.xml
    writeFile("data.zip", bytes);
    {
        StdoutCapture quiet;
        // Reopening reads the patched archive's directory now, so no notice of a changed archive
        // gets into the exact texts expected below.
        resourceManager.closeArchives();
        resourceManager.addArchive("data.zip");
    }

    struct Case { const char* name; std::string expected; };
    const Case cases[] = {
        {"empty.xml", "NOT Found on disk: empty.xml\nError reading bytes for: empty.xml\nReason:  numBytes==0\n"},
        {"data/missing.xml", "NOT Found on disk: data/missing.xml\nNULL ZipResultsBundle\nNULL PTR getting Zip file bytes\n"
                             "Error reading bytes for: data/missing.xml\nReason:  Error NULL filedata numBytes==0\n"},
        {"data/level.xml", "NOT Found on disk: data/level.xml\nZip member data/level.xml in data.zip uses compression "
                           "method 12, which the game cannot read; store or deflate it\nError reading bytes for: "
                           "data/level.xml\nReason:  NULL filedata numBytes==0\n"},
        {"data\\back.xml", "NOT Found on disk: data\\back.xml\nDamaged zip member: data\\back.xml in data.zip (CRC mismatch)\n"
                           "Error reading bytes for: data\\back.xml\nReason:  Error NULL filedata numBytes==0\n"},
    };
    for (const Case& c : cases) {
        TiXmlDocument document;
        StdoutCapture capture;
        EXPECT_FALSE(loadXmlDocument(document, c.name)) << c.name;
        EXPECT_EQ(capture.text(), c.expected) << c.name;
    }

    TiXmlDocument document;
    StdoutCapture capture;
    EXPECT_FALSE(loadXmlDocument(document, "data/broken.xml"));
    TiXmlDocument reference;
    // Parsing the same text directly supplies TinyXML's own message, row and column, so the test
    // doesn't pin down the library's wording.
    reference.Parse("<level><body></level>\n");
    EXPECT_EQ(capture.text(), std::string("NOT Found on disk: data/broken.xml\nFailed to parse: data/broken.xml Error: ") +
                                  reference.ErrorDesc() + " (line " + std::to_string(reference.ErrorRow()) +
                                  ", column " + std::to_string(reference.ErrorCol()) + ")\n");
}

// Windows editors save "Unicode" text as UTF-16; TinyXML stopped at its first zero byte and
// called the file "empty", which sent the author looking for the wrong fault.
TEST_F(ResourceManagerTest, Utf16FilesAreNamedAsSuch)
{
    // Widens each character with a zero byte, which is right for ASCII text only: < becomes 3C 00
    // in little-endian order and 00 3C in big-endian order.
    auto utf16 = [](const std::string& text, bool bigEndian, bool mark) {
        std::string out = mark ? (bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE")) : std::string();
        for (char c : text) {
            out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
        }
        return out;
    };
    const std::string xml = "<?xml version=\"1.0\" ?>\n<level name=\"one\" />\n";
    // The two bare files have no byte order mark, so they must be recognised by their content
    // alone.
    const struct { const char* name; bool bigEndian; bool mark; } cases[] = {
        {"le.xml", false, true}, {"be.xml", true, true}, {"bare.xml", false, false}, {"barebe.xml", true, false}};
    for (const auto& c : cases) {
        writeFile(c.name, utf16(xml, c.bigEndian, c.mark));
        TiXmlDocument document;
        StdoutCapture capture;
        EXPECT_FALSE(loadXmlDocument(document, c.name)) << c.name;
        EXPECT_EQ(capture.text(), std::string("Found on disk: ") + c.name + "\nFailed to parse: " + c.name +
                                      " Error: the file is UTF-16 text, which the game cannot read; save it as UTF-8\n");
    }
    // UTF-8 text, with or without its mark, and one-byte files are read as before.
    for (const std::string& text : {std::string("\xEF\xBB\xBF") + xml, xml}) {
        writeFile("utf8.xml", text);
        TiXmlDocument document;
        StdoutCapture quiet;
        EXPECT_TRUE(loadXmlDocument(document, "utf8.xml"));
    }
    // One byte is too short to be a UTF-16 unit.
    EXPECT_FALSE(isUtf16Text("<", 1));
    // The first pair could be a little-endian a, but the second is all zero; a zero byte in second
    // place isn't enough to call the text UTF-16.
    EXPECT_FALSE(isUtf16Text("a\0\0\0", 4));
}

TEST_F(ResourceManagerTest, ReadTextResource)
{
    StdoutCapture quiet;
    EXPECT_EQ(readTextResource("data/config.txt"), "bind a +attack\n");
    EXPECT_EQ(readTextResource("data/both.txt"), "from the disk");
    // Every byte: a zero byte in a damaged script must not hide what follows it.
    EXPECT_EQ(readTextResource("data/zero.txt"), std::string("abc\0def", 7));
    // An empty member and a missing one both give an empty string, so the result alone doesn't
    // tell a caller which it was.
    EXPECT_EQ(readTextResource("empty.xml"), "");
    EXPECT_EQ(readTextResource("data/nothing.txt"), "");
}
