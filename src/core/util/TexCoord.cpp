/*
 * Converts a texture coordinate pair to and from comma-separated text.
 */
#include "core/util/TexCoord.h"

#include <cstdlib>
#include <vector>

#include "core/util/StringUtil.h"

TexCoord::TexCoord() : u(0), v(0) {}

TexCoord::TexCoord(float u, float v) : u(u), v(v) {}

TexCoord::~TexCoord() = default;

std::string TexCoord::toString() const
{
    return floatToString(u) + "," + floatToString(v);
}

void TexCoord::fromString(const std::string& text)
{
    const char* pieces[2];
    // "0.5,1,2" counts three pieces and is refused, though only two starts are stored.
    if (commaFieldStarts(text.c_str(), pieces, 2) != 2)
        return;
    u = static_cast<float>(std::atof(pieces[0]));
    v = static_cast<float>(std::atof(pieces[1]));
}
