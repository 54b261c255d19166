#include "presentation/render/CharacterDescriptor.h"

void CharacterDescriptor::computeTexCoords() {
    // Font images are 256 x 256; t2 lies below t because y is the glyph's top edge.
    s = x / 256.0f;
    t = y / 256.0f;
    s2 = (x + width) / 256.0f;
    t2 = (y - height) / 256.0f;
}
