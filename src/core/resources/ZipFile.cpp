#include "core/resources/ZipFile.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <libdeflate.h>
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

// Whether `now` is still the file that `then` described: the same file, unchanged in size,
// contents (modification time) and status (change time, which also moves on a chmod or a new link).
bool sameFile(const struct stat& now, const struct stat& then)
{
    return now.st_dev == then.st_dev && now.st_ino == then.st_ino && now.st_size == then.st_size &&
           now.st_mtim.tv_sec == then.st_mtim.tv_sec && now.st_mtim.tv_nsec == then.st_mtim.tv_nsec &&
           now.st_ctim.tv_sec == then.st_ctim.tv_sec && now.st_ctim.tv_nsec == then.st_ctim.tv_nsec;
}

const char* const cutShortWhileRead = "archive cut short while it was read";

struct MappedCopy {
    unsigned char* to;
    const unsigned char* from;
    std::size_t length;
};

void copyMapped(void* context)
{
    MappedCopy* copy = static_cast<MappedCopy*>(context);
    std::memcpy(copy->to, copy->from, copy->length);
}

struct MappedInflate {
    z_stream* stream;
    int status;
};

void inflateMapped(void* context)
{
    MappedInflate* run = static_cast<MappedInflate*>(context);
    run->status = inflate(run->stream, Z_FINISH);
}

} // namespace

// The archive as last mapped, with the status it had then, and one inflate stream reset for
// every member instead of being set up and torn down each time.
struct ZipFile::Reader {
    ~Reader()
    {
        unmap();
        if (streamReady)
            inflateEnd(&stream);
    }

    void unmap()
    {
        if (bytes != nullptr)
            ::munmap(const_cast<unsigned char*>(bytes), size);
        bytes = nullptr;
        size = 0;
        mapped = false;
    }

    bool mapped = false;
    const unsigned char* bytes = nullptr; // null for an empty archive
    std::size_t size = 0;
    struct stat status;
    z_stream stream;
    bool streamReady = false;
};

ZipFile::ZipFile(const std::string& path) : path(path) {}

ZipFile::~ZipFile() = default;

bool ZipFile::open()
{
    entries.clear();
    opened = false;
    std::size_t length = 0;
    FilePtr file(openRegularFile(path, &length, &openedStatus));
    if (!file) {
        std::cout << "couldn't open file, exiting" << std::endl;
        return false;
    }
    // Also a file that is no archive: it is read again once it is replaced.
    opened = true;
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

bool ZipFile::refresh()
{
    struct stat now;
    const bool present = ::stat(path.c_str(), &now) == 0 && S_ISREG(now.st_mode);
    if (present ? opened && sameFile(now, openedStatus) : !opened)
        return false;
    std::cout << path << " has changed since its directory was read; reading it again" << std::endl;
    open();
    return true;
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

    // One stat of the path instead of opening the archive for every member: the mapping is used
    // only while the path still names the very file that was mapped, so a vanished archive fails
    // here and a replaced or rewritten one is mapped afresh.
    if (!reader)
        reader.reset(new Reader);
    struct stat now;
    if (::stat(path.c_str(), &now) != 0 || !S_ISREG(now.st_mode)) {
        reader->unmap();
        std::cout << "couldn't open file, exiting" << std::endl;
        *failed = true;
        return nullptr;
    }
    if (!reader->mapped || !sameFile(now, reader->status)) {
        reader->unmap();
        std::size_t length = 0;
        int fd = openRegularFileDescriptor(path, &length, &reader->status);
        if (fd < 0) {
            std::cout << "couldn't open file, exiting" << std::endl;
            *failed = true;
            return nullptr;
        }
        void* view = length == 0 ? nullptr : ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        if (view == MAP_FAILED) {
            std::cout << "ZipFile::getBytes(): fread file error" << std::endl;
            *failed = true;
            return nullptr;
        }
        reader->bytes = static_cast<const unsigned char*>(view);
        reader->size = length;
        reader->mapped = true;
    }
    const unsigned char* archive = reader->bytes;
    const std::size_t archiveSize = reader->size;

    std::size_t offset = entry->localHeaderOffset;
    if (offset > archiveSize || archiveSize - offset < LocalZipEntry::fixedSize) {
        reportDamaged(*entry, "local header outside the archive");
        *failed = true;
        return nullptr;
    }
    // Every look into the mapping goes through readMappedSafely: the archive may be cut short
    // by another program after the stat above, and a bus error must not end the game.
    unsigned char header[LocalZipEntry::fixedSize];
    MappedCopy copyHeader{header, archive + offset, sizeof header};
    if (!readMappedSafely(copyMapped, &copyHeader)) {
        reportDamaged(*entry, cutShortWhileRead);
        *failed = true;
        return nullptr;
    }
    LocalZipEntry local;
    // The header's own name and extra lengths count, which may differ from the central record's.
    if (!local.parseFixed(header) ||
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

    // Said plainly, since both look like a damaged file to whoever made the archive.
    if ((local.flags | entry->flags) & 1) {
        std::cout << "Zip member " << entry->name << " in " << path
                  << " is encrypted, which the game cannot read; make the archive without a password" << std::endl;
        *failed = true;
        return nullptr;
    }
    char* data = nullptr;
    if (local.method == 0)
        data = readStored(archive + dataStart, *entry, failed);
    else if (local.method == 8)
        data = readDeflated(archive + dataStart, *entry, failed);
    else {
        std::cout << "Zip member " << entry->name << " in " << path << " uses compression method " << local.method
                  << ", which the game cannot read; store or deflate it" << std::endl;
        return nullptr;
    }
    if (data == nullptr)
        return nullptr;

    std::size_t length = entry->uncompressedSize;
    // The same CRC-32 as zlib's, from a library that computes it several times faster.
    if (libdeflate_crc32(0, data, length) != entry->crc32) {
        reportDamaged(*entry, "CRC mismatch");
        delete[] data;
        *failed = true;
        return nullptr;
    }
    *size = length;
    *failed = false;
    return data;
}

char* ZipFile::readStored(const unsigned char* source, const ZipEntry& entry, bool* failed) const
{
    std::size_t length = entry.uncompressedSize;
    if (length != entry.compressedSize) {
        reportDamaged(entry, "stored sizes differ");
        *failed = true;
        return nullptr;
    }
    char* data = new (std::nothrow) char[length + 1];
    if (data == nullptr) {
        reportDamaged(entry, "member too large");
        *failed = true;
        return nullptr;
    }
    MappedCopy copy{reinterpret_cast<unsigned char*>(data), source, length};
    if (length > 0 && !readMappedSafely(copyMapped, &copy)) {
        delete[] data;
        reportDamaged(entry, cutShortWhileRead);
        *failed = true;
        return nullptr;
    }
    data[length] = 0;
    return data;
}

char* ZipFile::readDeflated(const unsigned char* source, const ZipEntry& entry, bool* failed) const
{
    std::size_t length = entry.uncompressedSize;
    std::size_t compressed = entry.compressedSize;
    if (length > maxMemberSize || length / maxDeflateRatio > compressed + 8) {
        reportDamaged(entry, "declared size too large");
        *failed = true;
        return nullptr;
    }

    z_stream& stream = reader->stream;
    if (!reader->streamReady) {
        std::memset(&stream, 0, sizeof(stream));
        if (inflateInit2(&stream, -15) != Z_OK) {
            std::cout << "inflateinit2 failed" << std::endl;
            *failed = true;
            return nullptr;
        }
        reader->streamReady = true;
    } else if (inflateReset(&stream) != Z_OK) {
        std::cout << "inflateinit2 failed" << std::endl;
        *failed = true;
        return nullptr;
    }
    std::unique_ptr<char[]> data(new (std::nothrow) char[length + 1]);
    if (!data) {
        reportDamaged(entry, "member too large");
        *failed = true;
        return nullptr;
    }

    // The whole member inflated in one call straight from the mapping into the result.
    stream.next_in = const_cast<Bytef*>(source);
    stream.avail_in = static_cast<uInt>(compressed);
    stream.next_out = reinterpret_cast<Bytef*>(data.get());
    // One byte more than declared, so a stream that inflates beyond its size is seen.
    stream.avail_out = static_cast<uInt>(length + 1);
    MappedInflate run{&stream, Z_OK};
    if (!readMappedSafely(inflateMapped, &run)) {
        stream.next_in = Z_NULL;
        stream.avail_in = 0;
        stream.next_out = Z_NULL;
        stream.avail_out = 0;
        reportDamaged(entry, cutShortWhileRead);
        *failed = true;
        return nullptr;
    }
    const int status = run.status;
    std::size_t produced = stream.total_out;
    // Nothing of the archive stays referenced by the stream between reads.
    stream.next_in = Z_NULL;
    stream.avail_in = 0;
    stream.next_out = Z_NULL;
    stream.avail_out = 0;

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
