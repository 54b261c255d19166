// A font descriptor read and its glyphs measured as the font renderer places them.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "presentation/render/CharacterDescriptor.h"
#include "presentation/render/Font.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enterScratchGameDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    writeInput("data/fonts/fuzz.xml", data, size);
    Font font;
    // The file was written under data/fonts but is loaded by its bare name.
    if (!font.load("fuzz.xml"))
        return 0;
    // Volatile makes the compiler keep each sum, and with it the reads of the glyph's fields.
    volatile float width = 0.0f;
    // Starts below zero and ends at 129, so codes on both sides of the 0 to 127 ASCII range are
    // looked up too.
    for (int code = -1; code < 130; ++code) {
        if (CharacterDescriptor* glyph = font.descriptor(code)) {
            glyph->computeTexCoords();
            width = width + glyph->xadvance + static_cast<float>(glyph->width) + font.advance(code);
        }
    }
    return 0;
}
