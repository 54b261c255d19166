// Runs every file of the given corpus directories (or the given files) through the target once,
// as a regression test in builds without libFuzzer. Fails when it finds nothing to run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);
// Weak, so a target that defines no initializer still links and the address is then null, which
// main tests before calling.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        // Made absolute while the starting directory is still current, because a target's
        // initializer may move the process into the scratch directory.
        const fs::path path = fs::absolute(argv[i]);
        if (fs::is_directory(path)) {
            for (const auto& entry : fs::directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path().string());
        } else if (fs::is_regular_file(path)) {
            files.push_back(path.string());
        } else {
            std::cerr << "No corpus at " << path << std::endl;
            return 1;
        }
    }
    // Directory iteration has no fixed order, and inputs can act on state left by earlier ones, so
    // sorting makes a run repeatable.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::cerr << "Nothing to replay" << std::endl;
        return 1;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    for (const std::string& file : files) {
        std::ifstream in(file.c_str(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Printed before the input runs, with endl flushing it, so after a crash the last name
        // shown is the input that caused it.
        std::cerr << "Replaying " << file << " (" << bytes.size() << " bytes)" << std::endl;
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::cerr << "Replayed " << files.size() << " inputs" << std::endl;
    stopStartedGame();
    return 0;
}
