#pragma once
#include <SDL/SDL.h>
#include <cstdio>
#include <cstdlib>

#include "core/console/GameVar.h"
#include "presentation/render/Renderer.h"

// Opens the real renderer's window for a drawing benchmark; null (with a message) when it cannot.
inline Renderer* openBenchWindow(const char* benchName, int width, int height)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "%s needs an X display (start Xvfb and export DISPLAY)\n", benchName);
        return nullptr;
    }
    setenv("SDL_VIDEODRIVER", "x11", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // No swap interval: the frame rate is what the drawing costs.
    for (const char* name : {"vsync", "showfps", "drawoutlines", "cachetextureids", "rbodystring", "bloomblurpixels",
                             "vidwidth", "vidheight", "drawbodies", "movierecord"})
        defineGameVar(name, "0", "");
    // A busy X server may refuse a new client; another try gets through.
    for (int attempt = 0; attempt < 50 && !SDL_WasInit(SDL_INIT_VIDEO); ++attempt)
        SDL_InitSubSystem(SDL_INIT_VIDEO);
    Renderer* renderer = new Renderer();
    if (!renderer->init() || !renderer->setVideoMode(width, height, false)) {
        std::fprintf(stderr, "could not open the %dx%d window: %s\n", width, height, SDL_GetError());
        delete renderer;
        return nullptr;
    }
    return renderer;
}
