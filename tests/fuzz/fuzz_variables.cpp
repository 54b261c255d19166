// A game variable file ("data/gamevars.xml") read into the variable table.
#include <cstddef>
#include <cstdint>

#include "core/console/GameVar.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enterScratchGameDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    writeInput("data/fuzzvars.xml", data, size);
    clearGameVars();
    loadGameVars("data/fuzzvars.xml");
    return 0;
}
