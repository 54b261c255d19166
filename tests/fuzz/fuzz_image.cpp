// An image file read by the running game's texture loader (DevIL), as a PNG and as a Targa
// (DevIL picks its reader by the name), then drawn in the game's window.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "presentation/render/Renderer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startedGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Game& game = startedGame();
    auto* renderer = dynamic_cast<Renderer*>(game.renderer);
    if (!renderer)
        return 0;
    for (const char* path : {"data/images/fuzz.png", "data/images/fuzz.tga"}) {
        writeInput(path, data, size);
        // Each input is read anew, not taken from the cache or the list of failed paths.
        renderer->textures().release(path);
        renderer->beginFrame();
        renderer->begin2D();
        renderer->drawImageSimple(0, 0, 0, 64, 64, path);
        renderer->end2D();
        renderer->endFrame();
        renderer->textures().release(path);
    }
    return 0;
}
