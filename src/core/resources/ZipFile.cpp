#include "core/resources/ZipFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <unistd.h>
#include <zlib.h>

#include "core/resources/FileOps.h"
#include "core/resources/LocalZipEntry.h"

namespace {

const std::uint32_t endOfDirectorySignature = 0x06054b50;
const std::size_t endOfDirectorySize = 22;
const std::size_t maxArchiveComment = 0xffff;
// Deflate cannot expand better than 1032:1; anything claiming more is forged.
const std::size_t maxDeflateRatio = 1032;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

struct Descriptor {
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

// Reads up to `length` bytes at `offset`: the count read (short at the end of the file), or -1
// on an error.
long readAt(int fd, void* buffer, std::size_t length, std::size_t offset)
{
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(fd, static_cast<char*>(buffer) + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

} // namespace

ZipFile::ZipFile(const std::string& path) : path(path) {}

ZipFile::~ZipFile() = default;

bool ZipFile::open()
{
    entries.clear();
    std::size_t length = 0;
    FilePtr file(openRegularFile(path, &length));
    if (!file) {
        std::cout << "couldn't open file, exiting" << std::endl;
        return false;
    }
    std::vector<unsigned char> bytes(length);
    if (length > 0 && std::fread(bytes.data(), 1, length, file.get()) != length) {
        std::cout << "couldn't open file, exiting" << std::endl;
        return false;
    }
    file.reset();

    if (length < 4 || readLe32(bytes.data()) != LocalZipEntry::signatureValue) {
        std::cout << "file is not a valid zip, exiting" << std::endl;
        return false;
    }
    std::cout << "valid zip file" << std::endl;
    return readCentralDirectory(bytes.data(), length);
}

// Prefers the end-of-directory record, so that member data which happens to hold the record
// signature is not taken for the directory; falls back to a forward scan for archives whose
// end record is missing or wrong.
std::size_t ZipFile::findCentralDirectory(const unsigned char* bytes, std::size_t length) const
{
    if (length >= endOfDirectorySize) {
        std::size_t last = length - endOfDirectorySize;
        std::size_t first = last > maxArchiveComment ? last - maxArchiveComment : 0;
        for (std::size_t pos = last + 1; pos-- > first;) {
            if (readLe32(bytes + pos) != endOfDirectorySignature)
                continue;
            std::size_t dirSize = readLe32(bytes + pos + 12);
            std::size_t dirOffset = readLe32(bytes + pos + 16);
            if (dirOffset <= pos && dirSize <= pos - dirOffset && pos - dirOffset >= 4 &&
                readLe32(bytes + dirOffset) == ZipEntry::signatureValue)
                return dirOffset;
        }
    }
    for (std::size_t pos = 0; pos + 4 < length; ++pos) {
        if (readLe32(bytes + pos) == ZipEntry::signatureValue)
            return pos;
    }
    return length;
}

bool ZipFile::readCentralDirectory(const unsigned char* bytes, std::size_t length)
{
    std::size_t pos = findCentralDirectory(bytes, length);
    if (pos >= length) {
        std::cout << "couldn't find central directory, exiting" << std::endl;
        return false;
    }
    std::cout << "found central directory" << std::endl;
    const std::string rule(61, '-');
    std::cout << rule << std::endl
              << "Type  Name  CompressedSize  UncompressedSize  CRC  Method  Offset  DOffset" << std::endl
              << rule << std::endl;

    while (pos < length) {
        std::unique_ptr<ZipEntry> entry(new ZipEntry);
        std::size_t used = entry->parse(bytes + pos, length - pos);
        if (used == 0)
            break;
        entries.push_back(std::move(entry));
        pos += used;
    }
    return true;
}

void ZipFile::reportDamaged(const ZipEntry& entry, const char* reason) const
{
    std::cout << "Damaged zip member: " << entry.name << " in " << path << " (" << reason << ")"
              << std::endl;
}

char* ZipFile::getBytes(const ZipEntry* entry, bool* failed, std::size_t* size) const
{
    bool dummyFailed;
    std::size_t dummySize;
    if (failed == nullptr)
        failed = &dummyFailed;
    if (size == nullptr)
        size = &dummySize;
    *size = 0;
    if (entry == nullptr) {
        *failed = true;
        return nullptr;
    }

    // A descriptor and two positioned reads, the header and then the data: a few system calls
    // for each member, which for the small data files costs as much as inflating them.
    std::size_t archiveSize = 0;
    Descriptor file(openRegularFileDescriptor(path, &archiveSize));
    if (file.fd < 0) {
        std::cout << "couldn't open file, exiting" << std::endl;
        *failed = true;
        return nullptr;
    }

    std::size_t offset = entry->localHeaderOffset;
    if (offset > archiveSize || archiveSize - offset < LocalZipEntry::fixedSize) {
        reportDamaged(*entry, "local header outside the archive");
        *failed = true;
        return nullptr;
    }
    unsigned char header[LocalZipEntry::fixedSize];
    LocalZipEntry local;
    long got = readAt(file.fd, header, sizeof(header), offset);
    if (got < 0) {
        std::cout << "ZipFile::getBytes(): fread file error" << std::endl;
        *failed = true;
        return nullptr;
    }
    // The header's own name and extra lengths count, which may differ from the central record's.
    if (static_cast<std::size_t>(got) != sizeof(header) || !local.parseFixed(header) ||
        archiveSize - offset < LocalZipEntry::fixedSize + local.nameLength + local.extraLength) {
        reportDamaged(*entry, "bad local header");
        *failed = true;
        return nullptr;
    }
    const std::size_t dataStart = offset + LocalZipEntry::fixedSize + local.nameLength + local.extraLength;
    if (archiveSize - dataStart < entry->compressedSize) {
        reportDamaged(*entry, "member data outside the archive");
        *failed = true;
        return nullptr;
    }

    char* data = nullptr;
    if (local.method == 0)
        data = readStored(file.fd, dataStart, *entry, failed);
    else if (local.method == 8)
        data = readDeflated(file.fd, dataStart, *entry, failed);
    else
        return nullptr;
    if (data == nullptr)
        return nullptr;

    std::size_t length = entry->uncompressedSize;
    uLong crc = ::crc32(0L, Z_NULL, 0);
    crc = ::crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(length));
    if (crc != entry->crc32) {
        reportDamaged(*entry, "CRC mismatch");
        delete[] data;
        *failed = true;
        return nullptr;
    }
    *size = length;
    *failed = false;
    return data;
}

char* ZipFile::readStored(int fd, std::size_t dataStart, const ZipEntry& entry, bool* failed) const
{
    std::size_t length = entry.uncompressedSize;
    if (length != entry.compressedSize) {
        reportDamaged(entry, "stored sizes differ");
        *failed = true;
        return nullptr;
    }
    std::unique_ptr<char[]> data(new (std::nothrow) char[length + 1]);
    if (!data) {
        reportDamaged(entry, "member too large");
        *failed = true;
        return nullptr;
    }
    long got = readAt(fd, data.get(), length, dataStart);
    if (got < 0) {
        std::cout << "ZipFile::getBytes(): fread file error" << std::endl;
        *failed = true;
        return nullptr;
    }
    if (static_cast<std::size_t>(got) != length) {
        reportDamaged(entry, "member data cut short");
        *failed = true;
        return nullptr;
    }
    data[length] = 0;
    return data.release();
}

char* ZipFile::readDeflated(int fd, std::size_t dataStart, const ZipEntry& entry, bool* failed) const
{
    std::size_t length = entry.uncompressedSize;
    std::size_t compressed = entry.compressedSize;
    if (length > maxMemberSize || length / maxDeflateRatio > compressed + 8) {
        reportDamaged(entry, "declared size too large");
        *failed = true;
        return nullptr;
    }

    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    if (inflateInit2(&stream, -15) != Z_OK) {
        std::cout << "inflateinit2 failed" << std::endl;
        *failed = true;
        return nullptr;
    }
    // The whole member in one read, inflated in one call straight into the result.
    std::unique_ptr<unsigned char[]> input(new (std::nothrow) unsigned char[compressed + 1]);
    std::unique_ptr<char[]> data(new (std::nothrow) char[length + 1]);
    if (!input || !data) {
        inflateEnd(&stream);
        reportDamaged(entry, "member too large");
        *failed = true;
        return nullptr;
    }
    long got = readAt(fd, input.get(), compressed, dataStart);
    if (got < 0) {
        std::cout << "ZipFile::getBytes(): fread file error" << std::endl;
        inflateEnd(&stream);
        *failed = true;
        return nullptr;
    }

    stream.next_in = input.get();
    stream.avail_in = static_cast<uInt>(got);
    stream.next_out = reinterpret_cast<Bytef*>(data.get());
    // One byte more than declared, so a stream that inflates beyond its size is seen.
    stream.avail_out = static_cast<uInt>(length + 1);
    int status = inflate(&stream, Z_FINISH);
    std::size_t produced = stream.total_out;
    inflateEnd(&stream);

    const char* damage = nullptr;
    if (produced > length)
        damage = "inflates beyond its declared size";
    else if (status == Z_STREAM_END)
        damage = produced != length ? "inflated size differs from the declared size" : nullptr;
    else if (status == Z_BUF_ERROR || status == Z_OK)
        damage = "deflate stream ends early";
    else
        damage = "deflate stream error";
    if (damage != nullptr) {
        reportDamaged(entry, damage);
        *failed = true;
        return nullptr;
    }
    data[length] = 0;
    return data.release();
}
