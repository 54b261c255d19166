#pragma once
#include <cstddef>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "presentation/render/Texture.h"

// Cache of the OpenGL textures made from image files, keyed by the path as written
// (case-sensitive). Needs a current GL context and an initialised DevIL (ilInit) for
// anything that loads.
class TextureManager {
public:
    TextureManager() = default;
    virtual ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // Reads the image from disk and uploads it with mipmaps; clamp selects clamp-to-edge over
    // repeat. Null when the file cannot be read or is neither 24 nor 32 bits per pixel; the
    // failure is printed and remembered, so the same path is not retried (and not reported
    // again) until it is released or the cache is reset.
    virtual Texture* load(const std::string& path, bool clamp);
    virtual Texture* find(const std::string& path);
    // Position of the texture with that GL name in path order, -1 when none.
    virtual int indexOfId(int glId);
    // Binds the cached texture, loading it on first use; a path that does not load binds the
    // fallback image. Returns the GL name bound, or -1 when not even the fallback is there.
    // The clamp flag only counts for the first load of a path.
    virtual int bind(const std::string& path, bool clamp);
    virtual int identity(int value);
    virtual int bindId(int glId);
    // Binds "data/images/fallback.png"; -1 (nothing bound) when it cannot be loaded.
    virtual int bindFallback();
    // These three never load: -1 for a path that is not cached.
    virtual int id(const std::string& path);
    virtual int width(const std::string& path);
    virtual int height(const std::string& path);
    // Drops one texture and its GL name; the next bind of the path reads the file again.
    virtual void release(const std::string& path);
    // Drops every texture (call after a GL context change or a level load).
    virtual void releaseAll();
    // One line per cached texture in path order:
    // "<path> : w,h: <w>,<h> : bpp: <bpp> : glID: <id>"
    virtual void dump(std::ostream& out);

    // Paths whose last load failed and that are not retried until released.
    bool hasFailed(const std::string& path) const { return failed.count(path) != 0; }
    std::size_t size() const { return cache.size(); }

    static const char* const fallbackPath;

private:
    void destroy(Texture* texture);

    std::map<std::string, Texture*> cache;
    std::set<std::string> failed;
};
