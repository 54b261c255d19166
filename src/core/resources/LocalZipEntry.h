#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// One local file header of a zip archive; it precedes the member's data.
class LocalZipEntry {
public:
    static const std::uint32_t signatureValue = 0x04034b50;
    static const std::size_t fixedSize = 30;

    virtual ~LocalZipEntry() = default;

    // Reads the header, its name and its extra field from the file's current position and leaves
    // the file at the start of the member data. Returns the number of bytes read, or 0 when the
    // file ends early or the bytes are not a local header.
    std::size_t read(std::FILE* file);
    // The fixed 30 bytes at `header`: every field but the name and the extra field. False when
    // they are not a local header.
    bool parseFixed(const unsigned char* header);

    std::uint32_t signature = 0;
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
    std::string name;
    std::string extra;
};
