#include "core/resources/ResourceManager.h"

#include <iostream>
#include <sys/stat.h>

#include "core/resources/FileOps.h"

ResourceManager::ResourceManager()
{
    addArchive("data.zip");
}

ResourceManager::~ResourceManager()
{
    closeArchives();
}

bool ResourceManager::addArchive(const std::string& path)
{
    if (path.empty()) {
        std::cout << "Failed to load " << path << std::endl;
        return false;
    }
    std::unique_ptr<ZipFile> archive(new ZipFile(path));
    archive->open();
    archives.push_back(std::move(archive));
    return true;
}

std::string archiveLookupName(const std::string& name, bool slashesFromBackslashes)
{
    std::vector<std::string> parts;
    std::string part;
    auto endPart = [&parts, &part] {
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        part.clear();
    };
    for (char c : name) {
        if (c == '/' || (slashesFromBackslashes && c == '\\'))
            endPart();
        else
            part += c;
    }
    endPart();
    std::string joined = !name.empty() && name[0] == '/' ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i)
        joined += (i == 0 ? "" : "/") + parts[i];
    return joined;
}

ZipResultsBundle* ResourceManager::findEntry(const std::string& name)
{
    // The directories read at the start may be out of date: a pack zipped anew while the game
    // runs had its new members missed and its changed ones read as damaged.
    for (const std::unique_ptr<ZipFile>& archive : archives)
        archive->refresh();
    for (const std::unique_ptr<ZipFile>& archive : archives) {
        for (const std::unique_ptr<ZipEntry>& entry : archive->getEntries()) {
            if (entry->name == name)
                return new ZipResultsBundle(archive.get(), entry.get());
        }
    }
    // The disk finds "data/./a.xml" and "data/x/../a.xml", and some Windows tools store
    // data\a.xml for "data/a.xml": the archive must find the member the disk would find.
    const std::string wanted = archiveLookupName(name, false);
    for (const std::unique_ptr<ZipFile>& archive : archives) {
        for (const std::unique_ptr<ZipEntry>& entry : archive->getEntries()) {
            // Directory records ("data/") hold no file.
            if (!entry->name.empty() && entry->name.back() != '/' && archiveLookupName(entry->name, true) == wanted)
                return new ZipResultsBundle(archive.get(), entry.get());
        }
    }
    return nullptr;
}

void ResourceManager::closeArchives()
{
    archives.clear();
}

char* ResourceManager::getFileBytes(const std::string& name, bool* failed, std::size_t* size)
{
    bool dummyFailed;
    std::size_t dummySize;
    if (failed == nullptr)
        failed = &dummyFailed;
    if (size == nullptr)
        size = &dummySize;

    char* data = readDiskFile(name, size, failed);
    if (data != nullptr) {
        std::cout << "Found on disk: " << name << std::endl;
        return data;
    }
    std::cout << "NOT Found on disk: " << name << std::endl;
    *size = 0;

    std::unique_ptr<ZipResultsBundle> bundle(findEntry(name));
    if (!bundle) {
        std::cout << "NULL ZipResultsBundle" << std::endl;
        std::cout << "NULL PTR getting Zip file bytes" << std::endl;
        *failed = true;
        return nullptr;
    }
    *failed = false;
    return bundle->zip->getBytes(bundle->entry, failed, size);
}

const char* const utf16TextAdvice = "the file is UTF-16 text, which the game cannot read; save it as UTF-8";

bool isUtf16Text(const char* bytes, std::size_t size)
{
    if (size < 2)
        return false;
    const unsigned char b0 = static_cast<unsigned char>(bytes[0]);
    const unsigned char b1 = static_cast<unsigned char>(bytes[1]);
    if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF))
        return true;
    if (size < 4)
        return false;
    const bool low = b0 != 0 && b1 == 0 && bytes[2] != 0 && bytes[3] == 0;
    const bool high = b0 == 0 && b1 != 0 && bytes[2] == 0 && bytes[3] != 0;
    return low || high;
}

void parseXmlText(TiXmlDocument& document, const char* text, std::size_t size)
{
    // The longest sequence is four bytes, so a lead byte among the last three could step past the NUL.
    const std::size_t tail = size < 3 ? size : 3;
    bool leadNearEnd = false;
    for (std::size_t i = size - tail; i < size; ++i)
        leadNearEnd = leadNearEnd || static_cast<unsigned char>(text[i]) >= 0xC0;
    if (!leadNearEnd) {
        document.Parse(text, nullptr, TIXML_DEFAULT_ENCODING);
        return;
    }
    std::string padded(text, size);
    padded.append(4, '\0');
    document.Parse(padded.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
}

namespace {

// Why a data file gave no bytes: a directory, a file that cannot be read, or none at all.
std::string unreadableReason(const std::string& name, bool gotBytes)
{
    if (gotBytes)
        return "the file is empty";
    struct stat info;
    if (::stat(name.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? "it is a directory, not a file" : "the file cannot be read";
    std::unique_ptr<ZipResultsBundle> bundle(resourceManager.findEntry(name));
    if (bundle)
        return "its member in " + bundle->zip->getPath() + " cannot be read";
    return "there is no such file on disk or in data.zip";
}

} // namespace

bool loadXmlDocument(TiXmlDocument& document, const std::string& name, std::string* reason)
{
    bool failed = false;
    std::size_t size = 0;
    std::unique_ptr<char[]> data(resourceManager.getFileBytes(name, &failed, &size));
    if (!failed && data && size != 0) {
        document.Clear();
        // TinyXML stops at the first zero byte and would call the file empty.
        if (isUtf16Text(data.get(), size)) {
            std::cout << "Failed to parse: " << name << " Error: " << utf16TextAdvice << std::endl;
            if (reason)
                *reason = utf16TextAdvice;
            return false;
        }
        parseXmlText(document, data.get(), size);
        if (document.Error()) {
            // Where, so the author of a hand-written file can find the fault.
            std::cout << "Failed to parse: " << name << " Error: " << document.ErrorDesc() << " (line "
                      << document.ErrorRow() << ", column " << document.ErrorCol() << ")" << std::endl;
            if (reason)
                *reason = "line " + std::to_string(document.ErrorRow()) + ", column " +
                          std::to_string(document.ErrorCol()) + ": " + document.ErrorDesc();
            return false;
        }
        return true;
    }
    if (reason)
        *reason = unreadableReason(name, !failed && data);

    std::cout << "Error reading bytes for: " << name << std::endl;
    std::cout << "Reason: ";
    if (failed)
        std::cout << " Error";
    if (!data)
        std::cout << " NULL filedata";
    if (size == 0)
        std::cout << " numBytes==0";
    std::cout << std::endl;
    return false;
}

std::string readTextResource(const std::string& name)
{
    bool failed = false;
    std::size_t size = 0;
    std::unique_ptr<char[]> data(resourceManager.getFileBytes(name, &failed, &size));
    if (failed || !data || size == 0)
        return std::string();
    // Every byte: a zero byte in a damaged file must not hide the rest of it.
    return std::string(data.get(), size);
}
