/*
 * Decodes one central-directory record from memory; the returned length lets a caller step to the
 * next record, and 0 tells it to stop.
 */
#include "core/resources/ZipEntry.h"

std::size_t ZipEntry::parse(const unsigned char* data, std::size_t available)
{
    if (available < 4 || readLe32(data) != signatureValue)
        return 0;
    if (available < fixedSize)
        return 0;
    // The three lengths are read ahead of the other fields so that a record running past the end
    // is refused before any member changes.
    std::size_t n = readLe16(data + 28);
    std::size_t e = readLe16(data + 30);
    std::size_t c = readLe16(data + 32);
    std::size_t length = fixedSize + n + e + c;
    if (length > available)
        return 0;

    signature = readLe32(data);
    versionMadeBy = readLe16(data + 4);
    versionNeeded = readLe16(data + 6);
    flags = readLe16(data + 8);
    method = readLe16(data + 10);
    modTime = readLe16(data + 12);
    modDate = readLe16(data + 14);
    crc32 = readLe32(data + 16);
    compressedSize = readLe32(data + 20);
    uncompressedSize = readLe32(data + 24);
    nameLength = static_cast<std::uint16_t>(n);
    extraLength = static_cast<std::uint16_t>(e);
    commentLength = static_cast<std::uint16_t>(c);
    diskNumberStart = readLe16(data + 34);
    internalAttributes = readLe16(data + 36);
    externalAttributes = readLe32(data + 38);
    localHeaderOffset = readLe32(data + 42);
    // The texts lie back to back: with n = 5, e = 0 and c = 3 the comment starts at 51 and the
    // record is 54 bytes long.
    name = zipText(data + fixedSize, n);
    extra = zipText(data + fixedSize + n, e);
    comment = zipText(data + fixedSize + n + e, c);
    return length;
}
