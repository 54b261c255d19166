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
    std::vector<std::string> pieces;
    tokenize(text, ",", pieces);
    if (pieces.size() != 2)
        return;
    u = static_cast<float>(std::atof(pieces[0].c_str()));
    v = static_cast<float>(std::atof(pieces[1].c_str()));
}
