/*
 * Decodes a local header from an open file or from 30 bytes in memory; read takes the fixed part
 * first because it holds the lengths of what follows.
 */
#include "core/resources/LocalZipEntry.h"

#include <vector>

#include "core/resources/ZipEntry.h"

std::size_t LocalZipEntry::read(std::FILE* file)
{
    unsigned char header[fixedSize];
    if (std::fread(header, 1, fixedSize, file) != fixedSize || !parseFixed(header))
        return 0;

    // A name of 10 bytes and an extra field of 4 give 14 here and 44 returned.
    std::size_t variable = static_cast<std::size_t>(nameLength) + extraLength;
    std::vector<unsigned char> rest(variable);
    if (variable > 0 && std::fread(rest.data(), 1, variable, file) != variable)
        return 0;
    // zipText may stop at a zero byte, so the return value counts stored lengths, not string
    // sizes.
    name = zipText(rest.data(), nameLength);
    extra = zipText(rest.data() + nameLength, extraLength);
    return fixedSize + variable;
}

bool LocalZipEntry::parseFixed(const unsigned char* header)
{
    // Tested before any assignment, so a rejected header leaves the fields unchanged.
    if (readLe32(header) != signatureValue)
        return false;
    signature = readLe32(header);
    versionNeeded = readLe16(header + 4);
    flags = readLe16(header + 6);
    method = readLe16(header + 8);
    modTime = readLe16(header + 10);
    modDate = readLe16(header + 12);
    crc32 = readLe32(header + 14);
    compressedSize = readLe32(header + 18);
    uncompressedSize = readLe32(header + 22);
    nameLength = readLe16(header + 26);
    extraLength = readLe16(header + 28);
    return true;
}
