#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

// Mesa unloads its driver when the last GL context goes away, and LeakSanitizer then
// cannot tell whose allocations are left at exit. Keeping the driver loaded for the
// whole test process lets the driver's own bookkeeping stay reachable.
struct GraphicsDriverPin {
    GraphicsDriverPin()
    {
        const char* dirs = std::getenv("LIBGL_DRIVERS_PATH");
        std::string dir = dirs != nullptr ? std::string(dirs) : std::string("/usr/lib/x86_64-linux-gnu/dri");
        dir = dir.substr(0, dir.find(':'));
        ::dlopen((dir + "/swrast_dri.so").c_str(), RTLD_NOW | RTLD_NODELETE);
    }
};

const GraphicsDriverPin pin;

} // namespace
