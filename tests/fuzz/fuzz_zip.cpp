// A "data.zip" as the resource manager opens it: the central directory, then every member.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/resources/ZipEntry.h"
#include "core/resources/ZipFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enterScratchGameDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    writeInput("fuzz.zip", data, size);
    ZipFile archive("fuzz.zip");
    if (!archive.open())
        return 0;
    for (const auto& entry : archive.getEntries()) {
        bool failed = false;
        std::size_t length = 0;
        std::unique_ptr<char[]> bytes(archive.getBytes(entry.get(), &failed, &length));
    }
    return 0;
}
