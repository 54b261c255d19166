#pragma once
#include <string>

// One image uploaded as an OpenGL texture, as cached by the TextureManager.
class Texture {
public:
    Texture() = default;
    Texture(int height, int width, int bitsPerPixel, const std::string& path);
    virtual ~Texture() = default;

    int height = 0;
    int width = 0;
    // 24 or 32 for a texture that made it into the cache.
    int bitsPerPixel = 0;
    // The key it is cached under, exactly as the caller wrote it.
    std::string path;
    // 0 until the GL name is created.
    unsigned int glId = 0;
};
