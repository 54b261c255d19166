/*
 * Builds one console line, either empty and normal or from given parts.
 */
#include "core/console/ConLine.h"

ConLine::ConLine() : kind(NORMAL) {}

ConLine::ConLine(const std::string& text, const RGBAColour& colour, std::uint32_t kind)
    : text(text), kind(kind)
{
    this->colour.set(colour);
}

ConLine::~ConLine() = default;
