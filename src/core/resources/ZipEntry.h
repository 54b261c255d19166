#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// One central-directory record of a zip archive.
class ZipEntry {
public:
    static const std::uint32_t signatureValue = 0x02014b50;
    static const std::size_t fixedSize = 46;

    virtual ~ZipEntry() = default;

    // Reads the record at `data`, of which `available` bytes belong to the archive.
    // Returns the record's length (46 + name + extra + comment), or 0 when the bytes do not
    // start with the record signature or the record would run past `available`.
    std::size_t parse(const unsigned char* data, std::size_t available);

    std::uint32_t signature = 0;
    std::uint16_t versionMadeBy = 0;
    std::uint16_t versionNeeded = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t modTime = 0;
    std::uint16_t modDate = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;
    std::uint16_t commentLength = 0;
    std::uint16_t diskNumberStart = 0;
    std::uint16_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t localHeaderOffset = 0;
    std::string name;
    std::string extra;
    std::string comment;
};

// Little-endian field access shared by the zip readers.
inline std::uint16_t readLe16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t readLe32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Text fields end early at a zero byte.
inline std::string zipText(const unsigned char* p, std::size_t length)
{
    if (length == 0)
        return std::string();
    std::size_t n = 0;
    while (n < length && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}
