/*
 * Records an image's description, height before width, leaving glId at 0.
 */
#include "presentation/render/Texture.h"

Texture::Texture(int height, int width, int bitsPerPixel, const std::string& path)
    : height(height), width(width), bitsPerPixel(bitsPerPixel), path(path) {}
