// A particle definition file read by a particle manager of its own, then one system of each
// definition started and stepped a few times.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enterScratchGameDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    writeInput("data/particles/fuzz.xml", data, size);
    ParticleManager manager;
    manager.addDefaultDefinition();
    manager.loadDefinitions("data/particles/fuzz.xml");
    std::vector<std::string> ids;
    for (const auto& entry : manager.definitions)
        ids.push_back(entry.first);
    for (const std::string& id : ids) {
        if (ParticleSystem* system = manager.createSystem(id))
            system->emitInitialBurst();
    }
    for (int i = 0; i < 3; ++i)
        manager.update(0.025f, nullptr);
    manager.shutdown();
    return 0;
}
