/*
 * Exercises the zip reader on archives made by the command-line zip tool, on copies of them with
 * chosen bytes changed, and on one assembled by hand. The fixture builds a three-member archive
 * and keeps its bytes; tests patch a copy at offsets worked out from the zip headers, write it to
 * a temporary file, open it and ask for members. They check the returned data together with the
 * failed flag, the size and the exact text on standard output. An archive has to be opened before
 * its entries are looked up, and the entries belong to the ZipFile, so it must outlive them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <zlib.h>

#include "core/resources/ZipFile.h"
#include "support/TestFiles.h"

namespace {

// Runs zip from inside `dir`, so that members are stored under relative names such as
// data/stored.txt, which the tests look up. The shell splits `args` into words, and `dir` must not
// contain a single quote. A failed assertion leaves this helper but not the test that called it.
void runZip(const std::string& dir, const std::string& args)
{
    std::string command = "cd '" + dir + "' && zip -q -X " + args + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Text that does not compress to nothing, so inflate needs many 512-byte steps.
std::string noisyText(std::size_t length)
{
    std::string text;
    // The fixed seed and the wrapping 32-bit arithmetic give the same text on each run, so sizes
    // and damaged positions are repeatable.
    std::uint32_t state = 12345;
    while (text.size() < length) {
        state = state * 1103515245u + 12345u;
        text += static_cast<char>('a' + (state >> 16) % 26);
        // The newline is added after the length check, so the result can be one character longer
        // than asked for.
        if ((state >> 8) % 13 == 0)
            text += '\n';
    }
    return text;
}

// Overwrites two bytes in place, low byte first as zip headers store numbers: 300 (0x012c) becomes
// 2c 01. The string must already reach past `at + 1`.
void putLe16(std::string& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<char>(value & 0xff);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void putLe32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

std::uint32_t getLe32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    // Goes from the highest byte down. The unsigned cast keeps a byte of 0x80 or more from being
    // sign-extended over the bytes already gathered.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Offset of the central record of `name`.
std::size_t centralRecord(const std::string& bytes, const std::string& name)
{
    const std::string sig("PK\x01\x02", 4);
    for (std::size_t pos = bytes.find(sig); pos != std::string::npos; pos = bytes.find(sig, pos + 1)) {
        // In a central record the name length is at 28 and the name starts at 46. Comparing the
        // length as well rejects a longer name that merely begins with `name`. Just the low length
        // byte is looked at, so names must be shorter than 256 characters.
        if (bytes.compare(pos + 46, name.size(), name) == 0 && static_cast<unsigned char>(bytes[pos + 28]) == name.size())
            return pos;
    }
    ADD_FAILURE() << "no central record for " << name;
    // The failure is recorded but the caller carries on with offset 0.
    return 0;
}

std::size_t localHeader(const std::string& bytes, const std::string& name)
{
    // Bytes 42 to 45 of the central record hold the offset of the member's local header from the
    // start of the archive.
    return getLe32(bytes, centralRecord(bytes, name) + 42);
}

// Finds where a member's bytes begin: 30 bytes of fixed header, then the name and the extra field,
// whose lengths are at 26 and 28. For data/stored.txt, with 15 characters and no extra field, that
// is 45 bytes after the header's start. The lengths come from the local header because the central
// record may give a different extra length.
std::size_t memberData(const std::string& bytes, const std::string& name)
{
    std::size_t local = localHeader(bytes, name);
    std::size_t n = static_cast<unsigned char>(bytes[local + 26]) | (static_cast<unsigned char>(bytes[local + 27]) << 8);
    std::size_t e = static_cast<unsigned char>(bytes[local + 28]) | (static_cast<unsigned char>(bytes[local + 29]) << 8);
    return local + 30 + n + e;
}

// Google Test creates a new fixture object for each test, so every test here starts with its own
// directory and an undamaged archive.
class ZipFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeFile(dir.file("data/deflated.xml"), deflated);
        writeFile(dir.file("data/stored.txt"), stored);
        writeFile(dir.file("empty.txt"), "");
        runZip(dir.path(), "test.zip data/deflated.xml");
        // The second run appends to the archive, and -0 stores without compressing. That fixes the
        // order as deflated, stored, empty, which later tests depend on.
        runZip(dir.path(), "-0 test.zip data/stored.txt empty.txt");
        archiveBytes = readFile(dir.file("test.zip"));
    }

    // Opens a copy of the archive after `damage` changed its bytes.
    std::unique_ptr<ZipFile> openChanged(const std::function<void(std::string&)>& damage)
    {
        // The damage is done to a copy, so cases in a loop do not add up.
        std::string bytes = archiveBytes;
        damage(bytes);
        writeFile(dir.file("changed.zip"), bytes);
        std::unique_ptr<ZipFile> zip(new ZipFile(dir.file("changed.zip")));
        // Keeps what open() prints out of the test's output. Its result is not checked here;
        // callers find out when the entry they look up is missing.
        StdoutCapture quiet;
        zip->open();
        return zip;
    }

    // Reads a member and compares it in full. `failed` starts as true so that a read which forgets
    // to clear it is noticed, and the unique_ptr frees the array, which the caller of getBytes()
    // owns.
    static void expectMember(const ZipFile& zip, const ZipEntry* entry, const std::string& content)
    {
        bool failed = true;
        std::size_t size = 0;
        std::unique_ptr<char[]> data(zip.getBytes(entry, &failed, &size));
        ASSERT_NE(data, nullptr) << entry->name;
        EXPECT_FALSE(failed) << entry->name;
        EXPECT_EQ(std::string(data.get(), size), content) << entry->name;
    }

    // Returns the first entry with this name, or null. The pointer stays owned by `zip`.
    static const ZipEntry* entryNamed(const ZipFile& zip, const std::string& name)
    {
        for (const auto& entry : zip.getEntries())
            if (entry->name == name)
                return entry.get();
        return nullptr;
    }

    TempDir dir;
    const std::string deflated = "<root>" + noisyText(20000) + "</root>\n";
    // The CR LF pair and the lone LF would show a reader that translates line ends.
    const std::string stored = "stored text\r\nwith a CR LF pair\n";
    std::string archiveBytes;
};

} // namespace

TEST_F(ZipFileTest, OpenReadsTheDirectoryInOrder)
{
    ZipFile zip(dir.file("test.zip"));
    StdoutCapture capture;
    ASSERT_TRUE(zip.open());
    const std::string rule(61, '-');
    EXPECT_EQ(capture.text(), "valid zip file\nfound central directory\n" + rule +
                                  "\nType  Name  CompressedSize  UncompressedSize  CRC  Method  Offset  DOffset\n" +
                                  rule + "\n");

    ASSERT_EQ(zip.getEntries().size(), 3u);
    const ZipEntry& first = *zip.getEntries()[0];
    EXPECT_EQ(first.name, "data/deflated.xml");
    // Method 8 is deflate and 0 is stored, so these checks also confirm that the two zip runs
    // produced both kinds.
    EXPECT_EQ(first.method, 8);
    EXPECT_EQ(first.uncompressedSize, deflated.size());
    EXPECT_LT(first.compressedSize, deflated.size());
    EXPECT_EQ(first.localHeaderOffset, 0u);
    EXPECT_EQ(zip.getEntries()[1]->name, "data/stored.txt");
    EXPECT_EQ(zip.getEntries()[1]->method, 0);
    EXPECT_EQ(zip.getEntries()[2]->name, "empty.txt");
}

TEST_F(ZipFileTest, GetBytesReadsStoredDeflatedAndEmptyMembers)
{
    ZipFile zip(dir.file("test.zip"));
    {
        StdoutCapture quiet;
        ASSERT_TRUE(zip.open());
    }
    struct Case { const char* name; const std::string* content; };
    const std::string empty;
    const Case cases[] = {{"data/deflated.xml", &deflated}, {"data/stored.txt", &stored}, {"empty.txt", &empty}};
    for (const Case& c : cases) {
        const ZipEntry* entry = entryNamed(zip, c.name);
        ASSERT_NE(entry, nullptr) << c.name;
        bool failed = true;
        // 99 matches no member's size, so a size left unset shows up, above all for the empty
        // member, which must report 0.
        std::size_t size = 99;
        StdoutCapture capture;
        std::unique_ptr<char[]> data(zip.getBytes(entry, &failed, &size));
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_FALSE(failed) << c.name;
        EXPECT_EQ(std::string(data.get(), size), *c.content) << c.name;
        // The buffer holds one byte more than the reported size, a terminating zero, so text can
        // be used as a C string. An empty member therefore still gives a non-null pointer.
        EXPECT_EQ(data[size], '\0') << c.name;
        EXPECT_EQ(capture.text(), "") << c.name;
    }
}

TEST_F(ZipFileTest, DamagedMembersAreReportedAndNeverReturned)
{
    struct Case {
        const char* what;
        const char* member;
        std::function<void(std::string&)> damage;
        const char* reason;
    };
    // The patched fields are, in the central record, the compressed size at 20, the uncompressed
    // size at 24 and the local header offset at 42; in the local header, the name length at 26 and
    // the extra length at 28. Deflate expands at most about 1032 to 1, so a member compressed to
    // under 21,000 bytes cannot hold the declared 100 MiB. Raising both stored sizes keeps them
    // equal, which lets that case get past the check for differing sizes.
    const Case cases[] = {
        {"flipped stored byte", "data/stored.txt",
         [](std::string& b) { b[memberData(b, "data/stored.txt") + 3] ^= 0x20; }, "CRC mismatch"},
        {"flipped deflated bytes", "data/deflated.xml",
         [](std::string& b) { for (int i = 100; i < 140; ++i) b[memberData(b, "data/deflated.xml") + i] ^= 0x5a; }, ""},
        {"forged huge size", "data/deflated.xml",
         [](std::string& b) { putLe32(b, centralRecord(b, "data/deflated.xml") + 24, 0xfffffff0u); }, "declared size too large"},
        {"size beyond the deflate ratio", "data/deflated.xml",
         [](std::string& b) { putLe32(b, centralRecord(b, "data/deflated.xml") + 24, 100u * 1024u * 1024u); }, "declared size too large"},
        {"declared size one too large", "data/deflated.xml",
         [](std::string& b) { std::size_t r = centralRecord(b, "data/deflated.xml"); putLe32(b, r + 24, getLe32(b, r + 24) + 1); },
         "inflated size differs from the declared size"},
        {"declared size one too small", "data/deflated.xml",
         [](std::string& b) { std::size_t r = centralRecord(b, "data/deflated.xml"); putLe32(b, r + 24, getLe32(b, r + 24) - 1); },
         "inflates beyond its declared size"},
        {"deflate stream cut short", "data/deflated.xml",
         [](std::string& b) { std::size_t r = centralRecord(b, "data/deflated.xml"); putLe32(b, r + 20, getLe32(b, r + 20) / 2); },
         "deflate stream ends early"},
        {"forged stored size", "data/stored.txt",
         [](std::string& b) { std::size_t r = centralRecord(b, "data/stored.txt"); putLe32(b, r + 24, 0x7fffffffu); putLe32(b, r + 20, 0x7fffffffu); },
         "member data outside the archive"},
        {"stored sizes differ", "data/stored.txt",
         [](std::string& b) { std::size_t r = centralRecord(b, "data/stored.txt"); putLe32(b, r + 24, getLe32(b, r + 24) + 1); },
         "stored sizes differ"},
        {"offset past the end", "data/stored.txt",
         [](std::string& b) { putLe32(b, centralRecord(b, "data/stored.txt") + 42, 0xfffffff0u); }, "local header outside the archive"},
        {"offset into member data", "data/stored.txt",
         [](std::string& b) { putLe32(b, centralRecord(b, "data/stored.txt") + 42, 10); }, "bad local header"},
        {"local name length past the end", "data/stored.txt",
         [](std::string& b) { putLe16(b, localHeader(b, "data/stored.txt") + 26, 0xffff); }, "bad local header"},
        // The header still fits, but the data it now points at would not.
        {"local extra length forged", "data/stored.txt",
         [](std::string& b) {
             std::size_t local = localHeader(b, "data/stored.txt");
             std::size_t compressed = getLe32(b, centralRecord(b, "data/stored.txt") + 20);
             // Moves the data so that it ends exactly one byte past the file. If 31 bytes of data
             // start at 1000 in a file of 1400, the shift is 370 and the data would run from 1370
             // to 1401.
             std::size_t shift = b.size() - memberData(b, "data/stored.txt") - compressed + 1;
             // Adds to the low byte of the old extra length, which is enough while that length is
             // below 128. The sum has to fit in 16 bits.
             putLe16(b, local + 28, static_cast<std::uint16_t>(b[local + 28] + shift));
         },
         "member data outside the archive"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ZipFile> zip = openChanged(c.damage);
        const ZipEntry* entry = entryNamed(*zip, c.member);
        ASSERT_NE(entry, nullptr) << c.what;
        // Both outputs start with the opposite of what is expected, so the checks below prove that
        // getBytes() set them.
        bool failed = false;
        std::size_t size = 99;
        StdoutCapture capture;
        char* data = zip->getBytes(entry, &failed, &size);
        std::string out = capture.text();
        EXPECT_EQ(data, nullptr) << c.what;
        // Does nothing on the expected null, and frees the buffer if the check above has failed.
        delete[] data;
        EXPECT_TRUE(failed) << c.what;
        EXPECT_EQ(size, 0u) << c.what;
        // Searching backwards from position 0 can match at the start alone, so this tests that the
        // output begins with the message.
        EXPECT_EQ(out.rfind(std::string("Damaged zip member: ") + c.member + " in " + dir.file("changed.zip") + " (", 0), 0u)
            << c.what << ": " << out;
        EXPECT_NE(out.find(c.reason), std::string::npos) << c.what << ": " << out;

        // The other members of the same archive stay readable.
        const char* other = std::strcmp(c.member, "data/stored.txt") == 0 ? "data/deflated.xml" : "data/stored.txt";
        std::unique_ptr<char[]> good(zip->getBytes(entryNamed(*zip, other), &failed, &size));
        EXPECT_NE(good, nullptr) << c.what;
    }
}

// No data, and the archive's maker is told why: a method or a password the game cannot read
// looked like a damaged file, or like nothing at all. An unknown method is no failure.
TEST_F(ZipFileTest, UnknownMethodsAndPasswordsGiveNoDataAndSayWhy)
{
    // `field` is an offset in the local header: the method is at 8 and the flags are at 6, where
    // bit 0 marks an encrypted member. The central record keeps its old values, so the expected
    // messages can come about only if the reader looks at the local header.
    const struct {
        std::size_t field;
        int value;
        bool failed;
        const char* why;
    } cases[] = {
        {8, 99, false, " uses compression method 99, which the game cannot read; store or deflate it\n"},
        {6, 1, true, " is encrypted, which the game cannot read; make the archive without a password\n"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ZipFile> zip =
            openChanged([&c](std::string& b) { putLe16(b, localHeader(b, "data/stored.txt") + c.field, c.value); });
        bool failed = false;
        std::size_t size = 0;
        StdoutCapture capture;
        EXPECT_EQ(zip->getBytes(entryNamed(*zip, "data/stored.txt"), &failed, &size), nullptr) << c.why;
        EXPECT_EQ(failed, c.failed) << c.why;
        EXPECT_EQ(capture.text(), "Zip member data/stored.txt in " + zip->getPath() + c.why);
    }
}

TEST_F(ZipFileTest, MemberDataHoldingTheDirectorySignatureIsNotTakenForTheDirectory)
{
    TempDir other;
    writeFile(other.file("a.bin"), std::string("before PK\x01\x02 after", 18));
    writeFile(other.file("b.txt"), "second member");
    // Stored with -0 so that the signature stands unchanged in the archive. A search from the
    // front would stop inside a.bin, before the real directory, and take member data for a record.
    runZip(other.path(), "-0 trap.zip a.bin b.txt");
    ZipFile zip(other.file("trap.zip"));
    StdoutCapture quiet;
    ASSERT_TRUE(zip.open());
    ASSERT_EQ(zip.getEntries().size(), 2u);
    EXPECT_EQ(zip.getEntries()[0]->name, "a.bin");
    EXPECT_EQ(zip.getEntries()[1]->name, "b.txt");
}

TEST_F(ZipFileTest, WithoutEndRecordTheDirectoryIsFoundByScanning)
{
    std::string bytes = archiveBytes;
    std::size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    ASSERT_NE(end, std::string::npos);
    // Cuts the archive where the end record starts, so the directory is whole but nothing points
    // to it any more.
    bytes.resize(end);
    writeFile(dir.file("noend.zip"), bytes);
    ZipFile zip(dir.file("noend.zip"));
    StdoutCapture quiet;
    ASSERT_TRUE(zip.open());
    EXPECT_EQ(zip.getEntries().size(), 3u);
}

TEST_F(ZipFileTest, RefusedArchives)
{
    // data/deflated.xml was added first, so its central record is also the start of the directory.
    std::size_t directory = centralRecord(archiveBytes, "data/deflated.xml");
    struct Case { const char* what; std::string bytes; bool opens; std::string message; std::size_t entries; };
    // The last case keeps the first record whole, 46 bytes plus a 17-character name, and 10 bytes
    // of the second. One entry is expected and open() still succeeds.
    const Case cases[] = {
        {"self-extracting stub", "MZ\x90\x00stub" + archiveBytes, false, "file is not a valid zip, exiting\n", 0},
        {"plain text", "just some text", false, "file is not a valid zip, exiting\n", 0},
        {"three bytes", "PK\x03", false, "file is not a valid zip, exiting\n", 0},
        {"empty file", "", false, "file is not a valid zip, exiting\n", 0},
        {"cut before the directory", archiveBytes.substr(0, directory), false,
         "valid zip file\ncouldn't find central directory, exiting\n", 0},
        {"signature four bytes before the end", archiveBytes.substr(0, directory + 4), false,
         "valid zip file\ncouldn't find central directory, exiting\n", 0},
        // The records that still fit are kept; the one cut in half is dropped.
        {"cut inside the directory", archiveBytes.substr(0, directory + 46 + 17 + 10), true, "valid zip file\nfound central directory\n", 1},
    };
    for (const Case& c : cases) {
        writeFile(dir.file("bad.zip"), c.bytes);
        ZipFile zip(dir.file("bad.zip"));
        StdoutCapture capture;
        EXPECT_EQ(zip.open(), c.opens) << c.what;
        // Compares the beginning of the output, because an open that succeeds goes on to print the
        // table after these lines.
        EXPECT_EQ(capture.text().substr(0, c.message.size()), c.message) << c.what;
        EXPECT_EQ(zip.getEntries().size(), c.entries) << c.what;
    }
}

TEST_F(ZipFileTest, MissingOrVanishedArchive)
{
    ZipFile missing(dir.file("nothere.zip"));
    {
        StdoutCapture capture;
        EXPECT_FALSE(missing.open());
        EXPECT_EQ(capture.text(), "couldn't open file, exiting\n");
    }

    // Read once first, so that whatever the reader keeps between reads exists when it vanishes.
    writeFile(dir.file("gone.zip"), archiveBytes);
    ZipFile gone(dir.file("gone.zip"));
    {
        StdoutCapture quiet;
        ASSERT_TRUE(gone.open());
    }
    const ZipEntry* entry = entryNamed(gone, "data/deflated.xml");
    expectMember(gone, entry, deflated);

    std::remove(dir.file("gone.zip").c_str());
    {
        bool failed = false;
        std::size_t size = 99;
        StdoutCapture capture;
        // The entry is still valid, as `gone` owns it; what fails is reading the file behind it.
        EXPECT_EQ(gone.getBytes(entry, &failed, &size), nullptr);
        EXPECT_TRUE(failed);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(capture.text(), "couldn't open file, exiting\n");
    }

    // Put back, it is read again.
    writeFile(dir.file("gone.zip"), archiveBytes);
    // The same object and entry are used without another open(), so one failed read must not leave
    // the reader unusable.
    expectMember(gone, entry, deflated);
}

// Whatever the reader keeps between reads, a changed archive is read as it is now, never as it was.
TEST_F(ZipFileTest, ArchiveChangedBetweenReadsIsReadAsItIsNow)
{
    const std::size_t storedData = memberData(archiveBytes, "data/stored.txt");
    std::string otherText = archiveBytes;
    // Turns the r of "stored" into R. The length and headers stay the same, so the checksum is
    // what gives the change away.
    otherText[storedData + 3] ^= 0x20;
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> change;
        const char* message;
    };
    const Case cases[] = {
        {"replaced by another archive",
         [&](const std::string& path) {
             writeFile(path + ".new", otherText);
             // Renaming puts a different file under the path. A descriptor kept open from the
             // first read would still show the old bytes, and the read would wrongly succeed.
             ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
         },
         "(CRC mismatch)"},
        {"rewritten in place, same size", [&](const std::string& path) { writeFile(path, otherText); }, "(CRC mismatch)"},
        {"cut short in place", [&](const std::string& path) { writeFile(path, archiveBytes.substr(0, storedData + 2)); },
         "(member data outside the archive)"},
        {"cut before the member's header", [&](const std::string& path) { writeFile(path, archiveBytes.substr(0, 10)); },
         "(local header outside the archive)"},
        {"emptied", [&](const std::string& path) { writeFile(path, ""); }, "(local header outside the archive)"},
        {"replaced by a directory",
         [&](const std::string& path) {
             // The file has to go first, because a directory cannot take its name while it exists.
             std::remove(path.c_str());
             writeFile(path + "/inside.txt", "x");
         },
         "couldn't open file, exiting"},
    };
    int round = 0;
    for (const Case& c : cases) {
        // Each case gets its own file name, since a case may leave something else at its path,
        // such as a directory.
        std::string path = dir.file("live" + std::to_string(round++) + ".zip");
        writeFile(path, archiveBytes);
        ZipFile zip(path);
        {
            StdoutCapture quiet;
            ASSERT_TRUE(zip.open()) << c.what;
        }
        const ZipEntry* entry = entryNamed(zip, "data/stored.txt");
        // This read must succeed before the change; it gives the reader the chance to keep
        // something that then goes stale.
        expectMember(zip, entry, stored);

        c.change(path);
        bool failed = false;
        std::size_t size = 0;
        StdoutCapture capture;
        char* after = zip.getBytes(entry, &failed, &size);
        std::string out = capture.text();
        EXPECT_EQ(after, nullptr) << c.what;
        delete[] after;
        EXPECT_TRUE(failed) << c.what;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
    }
}

// The reader's inflate stream is reused from member to member, also after one that failed.
TEST_F(ZipFileTest, AMemberThatFailedReadsAgainOnceTheArchiveIsMended)
{
    std::string damaged = archiveBytes;
    for (int i = 100; i < 140; ++i)
        damaged[memberData(damaged, "data/deflated.xml") + i] ^= 0x5a;
    writeFile(dir.file("mended.zip"), damaged);
    ZipFile zip(dir.file("mended.zip"));
    {
        StdoutCapture quiet;
        ASSERT_TRUE(zip.open());
    }
    const ZipEntry* entry = entryNamed(zip, "data/deflated.xml");
    bool failed = false;
    std::size_t size = 0;
    {
        StdoutCapture capture;
        EXPECT_EQ(zip.getBytes(entry, &failed, &size), nullptr);
        EXPECT_TRUE(failed);
        EXPECT_NE(capture.text().find("Damaged zip member: data/deflated.xml"), std::string::npos);
    }

    // Just compressed data differed between the two versions, so the entry read from the damaged
    // archive still describes the mended one and no second open() is needed.
    writeFile(dir.file("mended.zip"), archiveBytes);
    expectMember(zip, entry, deflated);
}

// A stored member whose local header carries `extra` bytes of extra field that its central
// record does not, as some archivers write.
std::string archiveWithLocalExtra(const std::string& name, const std::string& data, std::size_t extra)
{
    // Fields not set below stay zero, among them the flags and the method, where zero means
    // stored.
    std::string local(30, '\0');
    putLe32(local, 0, 0x04034b50);
    putLe16(local, 4, 10);
    putLe32(local, 14, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                                                          static_cast<uInt>(data.size()))));
    putLe32(local, 18, static_cast<std::uint32_t>(data.size()));
    putLe32(local, 22, static_cast<std::uint32_t>(data.size()));
    putLe16(local, 26, static_cast<std::uint16_t>(name.size()));
    putLe16(local, 28, static_cast<std::uint16_t>(extra));
    // The extra length at 30 stays zero here although the local header declares `extra`; that
    // difference is the point of this archive. The local header offset at 42 is also zero, which
    // is right because the member starts the file.
    std::string central(46, '\0');
    putLe32(central, 0, 0x02014b50);
    putLe16(central, 4, 20);
    putLe16(central, 6, 10);
    central.replace(16, 12, local, 14, 12); // CRC and the two sizes
    putLe16(central, 28, static_cast<std::uint16_t>(name.size()));
    std::string bytes = local + name + std::string(extra, 'x') + data;
    // With a 10-character name, 9 extra bytes and 31 bytes of data, the directory starts at 30 +
    // 10 + 9 + 31 = 80, takes 56 bytes, and the end record follows at 136.
    const std::size_t directory = bytes.size();
    bytes += central + name;
    std::string end(22, '\0');
    putLe32(end, 0, 0x06054b50);
    putLe16(end, 8, 1);
    putLe16(end, 10, 1);
    putLe32(end, 12, static_cast<std::uint32_t>(bytes.size() - directory));
    putLe32(end, 16, static_cast<std::uint32_t>(directory));
    return bytes + end;
}

TEST_F(ZipFileTest, LocalExtraFieldsOfAnyLengthAreSkipped)
{
    // 200 does not fit in a signed byte and 5000 (0x1388) needs both length bytes. A reader that
    // trusted the central record's zero would start too early on all but the first and return the
    // x filling as data.
    for (std::size_t extra : {0u, 9u, 200u, 5000u}) {
        const std::string path = dir.file("extra" + std::to_string(extra) + ".zip");
        writeFile(path, archiveWithLocalExtra("data/x.txt", stored, extra));
        ZipFile zip(path);
        {
            StdoutCapture quiet;
            ASSERT_TRUE(zip.open()) << extra;
        }
        ASSERT_EQ(zip.getEntries().size(), 1u);
        expectMember(zip, zip.getEntries()[0].get(), stored);
    }
}

TEST_F(ZipFileTest, NoDescriptorOfTheArchiveStaysOpenBetweenReads)
{
    ZipFile zip(dir.file("test.zip"));
    {
        StdoutCapture quiet;
        ASSERT_TRUE(zip.open());
    }
    for (const auto& entry : zip.getEntries())
        delete[] zip.getBytes(entry.get(), nullptr, nullptr);

    char real[PATH_MAX];
    // The links under /proc/self/fd hold resolved paths, so symbolic links in the temporary path
    // must be resolved before comparing.
    ASSERT_NE(::realpath(dir.file("test.zip").c_str(), real), nullptr);
    for (const std::string& fd : filesIn("/proc/self/fd")) {
        char target[PATH_MAX];
        // readlink() adds no terminating zero, so the returned length is used to build the string.
        // It gives -1 for a descriptor closed since the listing, and such a one is skipped.
        ssize_t n = ::readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof(target) - 1);
        if (n > 0) {
            EXPECT_NE(std::string(target, static_cast<std::size_t>(n)), real) << "descriptor " << fd;
        }
    }
}

TEST(ZipEntry, ParseRefusesRecordsThatRunPastTheBytes)
{
    // The bytes not named are zero, so the extra and comment lengths are 0 and the whole record is
    // 46 + 5 = 51 bytes.
    unsigned char record[46 + 5] = {0x50, 0x4b, 0x01, 0x02};
    record[28] = 5; // name length
    std::memcpy(record + 46, "ab\0cd", 5);
    ZipEntry entry;
    // parse() returns the number of bytes the record takes, or 0 if it refuses it. The name ends
    // at its first zero byte, yet all five declared bytes are counted.
    EXPECT_EQ(entry.parse(record, sizeof(record)), sizeof(record));
    EXPECT_EQ(entry.name, "ab");
    // With 50 bytes the name is one short; with 45 not even the fixed part fits.
    EXPECT_EQ(entry.parse(record, sizeof(record) - 1), 0u);
    EXPECT_EQ(entry.parse(record, 45), 0u);
    // Breaks the signature in a record that is otherwise complete, so the refusal has no other
    // cause.
    record[3] = 0x03;
    EXPECT_EQ(entry.parse(record, sizeof(record)), 0u);
}
