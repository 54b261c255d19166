#pragma once
#include <string>
#include <vector>

#include "presentation/render/CharacterDescriptor.h"

// A bitmap font read from a descriptor file in "data/fonts/": a glyph table indexed by
// character code and the list of images the glyphs are cut from.
class Font {
public:
    Font() = default;
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // file is relative to "data/fonts/"; read through the resource manager. Prints
    // "Could not load font file '<path>'" and returns false when it cannot be parsed.
    virtual bool load(const std::string& file);
    // Null for a code outside the table (negative codes included) or an empty slot.
    virtual CharacterDescriptor* descriptor(int code);
    // Puts a new empty descriptor at that index; the table must already reach it.
    virtual void newDescriptor(int code);
    // The glyph's height as a float, 0 without a glyph.
    virtual float advance(int code);
    virtual std::vector<std::string>& imageFiles();

    int size = 0;
    std::string name;
    std::vector<CharacterDescriptor*> glyphs;
    std::vector<std::string> images;

private:
    void clearGlyphs();
};
