#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <tinyxml.h>
#include <vector>

#include "core/resources/ZipFile.h"
#include "core/resources/ZipResultsBundle.h"

// Hands out the bytes of data files by name: from disk when the file exists there, otherwise
// from the first archive holding a member of exactly that name.
class ResourceManager {
public:
    // Opens "data.zip" in the working directory.
    ResourceManager();
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // A new[] buffer with the file's bytes and one trailing zero that *size does not count, or
    // nullptr. The caller delete[]s it.
    char* getFileBytes(const std::string& name, bool* failed, std::size_t* size);

    // Keeps the archive even when it is missing or invalid (it then has no members); false only
    // for an empty path.
    bool addArchive(const std::string& path);
    // First member of that exact name, archives in the order added; failing that, the first
    // whose name means the same path (see archiveLookupName). Archives changed on disk since
    // their directory was read are read again first. The caller deletes the result.
    ZipResultsBundle* findEntry(const std::string& name);
    void closeArchives();

    const std::vector<std::unique_ptr<ZipFile>>& getArchives() const { return archives; }

private:
    std::vector<std::unique_ptr<ZipFile>> archives;
};

extern ResourceManager resourceManager;

// A member path as the disk would resolve it: "." and empty parts dropped, "dir/.." undone
// (a ".." above the start stays), with a backslash also a separator where `slashesFromBackslashes`.
std::string archiveLookupName(const std::string& name, bool slashesFromBackslashes);

// Text saved as UTF-16 ("Unicode" in some Windows editors): by its byte-order mark, or by
// ASCII characters each followed or preceded by a zero byte. The game reads only UTF-8.
bool isUtf16Text(const char* bytes, std::size_t size);
extern const char* const utf16TextAdvice;

// Parses a data file read through resourceManager. Reports failures on standard output.
// With `reason`, also says there why it failed, in words for the player or author.
bool loadXmlDocument(TiXmlDocument& document, const std::string& name, std::string* reason = nullptr);
// TiXmlDocument::Parse of `size` bytes of text (a buffer holding a NUL after them). TinyXML steps
// over a whole UTF-8 sequence from its first byte, so a file ending in the first byte of one
// would be read past the terminating NUL; such text is parsed from a copy padded with NULs.
void parseXmlText(TiXmlDocument& document, const char* text, std::size_t size);
// The whole file read through resourceManager, zero bytes included; "" when it cannot be read,
// is empty or is not found.
std::string readTextResource(const std::string& name);
