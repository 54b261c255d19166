#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/resources/ZipEntry.h"

// A zip archive on disk. The directory is read once by open(). Member reads share a read-only
// mapping of the archive, with no descriptor left open; every read first looks at the path again
// and maps it afresh when the file there is not the one mapped, or fails as a missing archive does.
// Reads share that state, so one archive is not read from two threads at once.
class ZipFile {
public:
    // Largest member we are willing to inflate; a forged size must not allocate gigabytes.
    static const std::size_t maxMemberSize = 256u * 1024u * 1024u;

    explicit ZipFile(const std::string& path);
    virtual ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    bool open();
    // Reads the directory again when the path no longer names the file that open() read (a
    // level pack zipped anew while the game runs, or an archive made or removed since): the
    // entries change with it, so entries taken before are not used after a true answer.
    bool refresh();
    // Fills the entries from the archive's bytes; false when no central directory is found.
    bool readCentralDirectory(const unsigned char* bytes, std::size_t length);

    // Reads one member: a new[] buffer with the bytes plus a trailing zero that *size does not
    // count, or nullptr. A member that cannot be opened, is damaged or fails its CRC sets *failed;
    // a member stored with a method other than stored or deflated gives nullptr without it.
    char* getBytes(const ZipEntry* entry, bool* failed, std::size_t* size) const;

    const std::string& getPath() const { return path; }
    const std::vector<std::unique_ptr<ZipEntry>>& getEntries() const { return entries; }

private:
    struct Reader;
    std::size_t findCentralDirectory(const unsigned char* bytes, std::size_t length) const;
    // `data` is the member's data in the mapped archive, `entry.compressedSize` bytes of it.
    char* readStored(const unsigned char* data, const ZipEntry& entry, bool* failed) const;
    char* readDeflated(const unsigned char* data, const ZipEntry& entry, bool* failed) const;
    void reportDamaged(const ZipEntry& entry, const char* reason) const;

    std::vector<std::unique_ptr<ZipEntry>> entries;
    std::string path;
    // The file open() last read, when there was one.
    bool opened = false;
    struct stat openedStatus;
    // The mapping and the inflate stream, kept between reads; made by the first read.
    mutable std::unique_ptr<Reader> reader;
};
