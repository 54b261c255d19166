// A key name file ("data/keymaps.xml") read by the input manager.
#include <cstddef>
#include <cstdint>

#include "core/input/InputManager.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enterScratchGameDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    writeInput("data/fuzzkeys.xml", data, size);
    InputManager input;
    input.loadKeymap("data/fuzzkeys.xml");
    for (int key = 0; key < 400; ++key)
        input.keyName(key);
    return 0;
}
