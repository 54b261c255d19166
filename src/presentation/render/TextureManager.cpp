#include "presentation/render/TextureManager.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <IL/il.h>
#include <IL/ilu.h>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <vector>

#include "core/resources/FileOps.h"
#include "core/util/StringUtil.h"

const char* const TextureManager::fallbackPath = "data/images/fallback.png";

namespace {

// DevIL keeps a stack of errors; a failed load must not leave them for the next caller.
void drainDevilErrors() {
    while (ilGetError() != IL_NO_ERROR) {
    }
}

// The power of two GLU's mipmap builder would pick for a side: the nearer one, ties going up.
int nearestPowerOfTwo(int side) {
    int lower = 1;
    while (lower * 2 <= side) lower *= 2;
    return side - lower >= lower * 2 - side ? lower * 2 : lower;
}

// Uploads the bound DevIL image as the current 2-D texture with all mipmap levels.
bool uploadMipmaps(int width, int height, int bitsPerPixel) {
    GLenum format = bitsPerPixel == 32 ? GL_RGBA : GL_RGB;
    GLint components = bitsPerPixel == 32 ? GL_RGBA : GL_RGB;
    // DevIL rows are tightly packed; 24-bit rows whose width is not a multiple of four would
    // be read with a skew at the default alignment of 4.
    GLint previousUnpack = 4, previousPack = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousUnpack);
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousPack);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    const void* pixels = ilGetData();
    // gluBuild2DMipmaps drops the last row when it rescales a side that is not a power of
    // two itself, so scale to the size it would choose first.
    int texWidth = nearestPowerOfTwo(width);
    int texHeight = nearestPowerOfTwo(height);
    std::vector<unsigned char> scaled;
    GLint result = 0;
    if (texWidth != width || texHeight != height) {
        scaled.resize(static_cast<size_t>(texWidth) * texHeight * (bitsPerPixel / 8));
        result = gluScaleImage(format, width, height, GL_UNSIGNED_BYTE, pixels, texWidth, texHeight,
                               GL_UNSIGNED_BYTE, scaled.data());
        pixels = scaled.data();
    }
    if (result == 0) {
        result = gluBuild2DMipmaps(GL_TEXTURE_2D, components, texWidth, texHeight, format, GL_UNSIGNED_BYTE,
                                   pixels);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousUnpack);
    glPixelStorei(GL_PACK_ALIGNMENT, previousPack);
    return result == 0;
}

// DevIL's PNG reader spins for good on a file cut short (a thumbnail written to a full disk,
// a broken download), so the chunks of a PNG are walked first: each must lie wholly inside
// the file, and the file must reach its end chunk or at least end after picture data (DevIL
// reads those). Files of other kinds pass.
bool pngLooksWhole(const std::string& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    if (!file) return true;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char head[8] = {};
    if (!file.read(reinterpret_cast<char*>(head), 8) || !std::equal(head, head + 8, signature)) return true;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    std::streamoff at = 8;
    bool pictureData = false;
    while (at < size) {
        if (at + 12 > size) return false;
        file.seekg(at);
        unsigned char chunk[8] = {};
        if (!file.read(reinterpret_cast<char*>(chunk), 8)) return false;
        const std::streamoff length = (std::streamoff(chunk[0]) << 24) | (chunk[1] << 16) | (chunk[2] << 8) | chunk[3];
        // The format caps a chunk at 2^31 - 1 bytes.
        if (length > 0x7fffffff || at + 12 + length > size) return false;
        if (std::equal(chunk + 4, chunk + 8, "IEND")) return true;
        if (std::equal(chunk + 4, chunk + 8, "IDAT")) pictureData = true;
        at += 12 + length;
    }
    return pictureData;
}

// DevIL reads a Targa file cut short (a broken download, a copy onto a full disk) as a whole
// picture, the missing pixels filled in, so its pixel data is measured first: the header with
// its id and colour map, then every pixel, raw or in run-length packets. Targa files have no
// signature; DevIL goes by the ".tga" name, and so does this.
bool tgaLooksWhole(const std::string& path) {
    if (path.size() < 4 || compareNoCase(path.substr(path.size() - 4), ".tga") != 0) return true;
    std::ifstream file(path.c_str(), std::ios::binary);
    if (!file) return true;
    unsigned char head[18] = {};
    if (!file.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    const int imageType = head[2];
    const long mapEntries = head[5] | (head[6] << 8);
    const long mapEntryBytes = (head[7] + 7) / 8;
    const long width = head[12] | (head[13] << 8);
    const long height = head[14] | (head[15] << 8);
    const long pixelBytes = (head[16] + 7) / 8;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    const std::streamoff data = 18 + head[0] + (head[1] != 0 ? mapEntries * mapEntryBytes : 0);
    const std::streamoff pixels = static_cast<std::streamoff>(width) * height;
    if (imageType >= 1 && imageType <= 3) return data + pixels * pixelBytes <= size;
    if (imageType < 9 || imageType > 11) return true;  // no picture data this check knows: DevIL decides
    // Run-length packets: a count byte, then one pixel repeated or that many raw pixels.
    file.seekg(data);
    std::streamoff at = data;
    std::streamoff done = 0;
    while (done < pixels) {
        const int packet = file.get();
        if (packet == EOF) return false;
        const long count = (packet & 0x7f) + 1;
        const std::streamoff bytes = (packet & 0x80) != 0 ? pixelBytes : count * pixelBytes;
        at += 1 + bytes;
        if (at > size) return false;
        file.seekg(at);
        done += count;
    }
    return true;
}

}  // namespace

TextureManager::~TextureManager() {
    releaseAll();
}

Texture* TextureManager::load(const std::string& path, bool clamp) {
    // A path that failed stays failed until released, so a draw made every frame does not
    // read the disk and print the failure every frame.
    if (failed.count(path) != 0) return nullptr;

    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);

    Texture* texture = nullptr;
    // Said after the failure line: an author whose picture opens fine elsewhere needs the why.
    std::string why;
    bool ok = pngLooksWhole(path) && tgaLooksWhole(path) && ilLoadImage(const_cast<char*>(path.c_str())) == IL_TRUE;
    if (!ok && std::ifstream(path.c_str()).good()) why = "the file is damaged or not an image this game reads";
    if (ok) {
        // OpenGL wants the bottom row first, so texture coordinate t = 1 is the picture's top.
        iluFlipImage();
        int w = ilGetInteger(IL_IMAGE_WIDTH);
        int h = ilGetInteger(IL_IMAGE_HEIGHT);
        int bpp = ilGetInteger(IL_IMAGE_BITS_PER_PIXEL);
        // Targa files come in as BGR(A); the upload below expects RGB(A) bytes.
        if (bpp == 32) ok = ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE) == IL_TRUE;
        else if (bpp == 24) ok = ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE) == IL_TRUE;
        else {
            ok = false;
            why = std::to_string(bpp) + " bits per pixel: only 24-bit RGB and 32-bit RGBA images are drawn";
        }

        if (ok) {
            texture = new Texture(h, w, bpp, path);
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            GLint wrap = clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            texture->glId = name;
            if (name == 0 || !uploadMipmaps(w, h, bpp)) {
                destroy(texture);
                texture = nullptr;
                ok = false;
                why = "the graphics driver refused its " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
            }
        }
    }
    ilDeleteImages(1, &image);
    drainDevilErrors();

    if (!ok) {
        std::cout << "FAILED to load texture: " << path << std::endl;
        if (!why.empty()) std::cout << "    (" << why << ")" << std::endl;
        failed.insert(path);
        return nullptr;
    }

    auto existing = cache.find(path);
    if (existing != cache.end()) {
        destroy(existing->second);
        existing->second = texture;
    } else {
        cache[path] = texture;
    }
    return texture;
}

Texture* TextureManager::find(const std::string& path) {
    auto it = cache.find(path);
    return it == cache.end() ? nullptr : it->second;
}

int TextureManager::indexOfId(int glId) {
    int index = 0;
    for (const auto& entry : cache) {
        if (static_cast<int>(entry.second->glId) == glId) return index;
        ++index;
    }
    return -1;
}

int TextureManager::bind(const std::string& path, bool clamp) {
    Texture* texture = find(path);
    if (!texture) texture = load(path, clamp);
    if (!texture) return bindFallback();
    glBindTexture(GL_TEXTURE_2D, texture->glId);
    return static_cast<int>(texture->glId);
}

int TextureManager::identity(int value) {
    return value;
}

int TextureManager::bindId(int glId) {
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(glId));
    return glId;
}

int TextureManager::bindFallback() {
    std::string path = toNativePath(fallbackPath);
    Texture* texture = find(path);
    if (!texture) texture = load(path, false);
    if (!texture) return -1;
    glBindTexture(GL_TEXTURE_2D, texture->glId);
    return static_cast<int>(texture->glId);
}

int TextureManager::id(const std::string& path) {
    Texture* texture = find(path);
    return texture ? static_cast<int>(texture->glId) : -1;
}

int TextureManager::width(const std::string& path) {
    Texture* texture = find(path);
    return texture ? texture->width : -1;
}

int TextureManager::height(const std::string& path) {
    Texture* texture = find(path);
    return texture ? texture->height : -1;
}

void TextureManager::release(const std::string& path) {
    failed.erase(path);
    auto it = cache.find(path);
    if (it == cache.end()) return;
    destroy(it->second);
    cache.erase(it);
}

void TextureManager::releaseAll() {
    for (auto& entry : cache) destroy(entry.second);
    cache.clear();
    failed.clear();
}

void TextureManager::dump(std::ostream& out) {
    for (const auto& entry : cache) {
        const Texture* t = entry.second;
        out << t->path << " : w,h: " << t->width << "," << t->height << " : bpp: " << t->bitsPerPixel
            << " : glID: " << t->glId << "\n";
    }
}

void TextureManager::destroy(Texture* texture) {
    if (texture->glId != 0) {
        GLuint name = texture->glId;
        glDeleteTextures(1, &name);
    }
    delete texture;
}
