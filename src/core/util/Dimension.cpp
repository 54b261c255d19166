/*
 * Holds a width, height and depth and converts them to and from text. Both parsers split the text,
 * give up without changing anything when fewer than two pieces come out, and otherwise store
 * through the virtual setters, so a subclass that overrides those sees parsed values as well.
 */
#include "core/util/Dimension.h"

#include <cstdlib>
#include <vector>

#include "core/util/StringUtil.h"

static float readFloat(const std::string& text)
{
    // Text that does not start with a number reads as 0, so a malformed piece sets a zero size
    // rather than being rejected.
    return static_cast<float>(std::atof(text.c_str()));
}

Dimension::Dimension() : width(0), height(0), depth(0) {}

Dimension::Dimension(float width, float height, float depth) : width(width), height(height), depth(depth) {}

Dimension::~Dimension() = default;

float Dimension::getWidth() const { return width; }
float Dimension::getHeight() const { return height; }
float Dimension::getDepth() const { return depth; }

std::string Dimension::getWidthString() const { return floatToString(width); }
std::string Dimension::getHeightString() const { return floatToString(height); }
std::string Dimension::getDepthString() const { return floatToString(depth); }

std::string Dimension::toString() const
{
    return getWidthString() + "," + getHeightString() + "," + getDepthString();
}

std::string Dimension::toSizeString() const
{
    return getWidthString() + " x " + getHeightString();
}

void Dimension::fromString(const std::string& text)
{
    std::vector<std::string> pieces;
    tokenize(text, ",", pieces);
    if (pieces.size() < 2)
        return;
    setWH(readFloat(pieces[0]), readFloat(pieces[1]));
    // Without a third piece the old depth stays: "4,5" read into 1,2,3 gives 4,5,3.
    if (pieces.size() >= 3)
        setDepth(readFloat(pieces[2]));
}

void Dimension::setWHD(float w, float h, float d)
{
    width = w;
    height = h;
    depth = d;
}

void Dimension::setWH(float w, float h)
{
    width = w;
    height = h;
}

void Dimension::set(const Dimension& o)
{
    setWHD(o.width, o.height, o.depth);
}

void Dimension::fromSizeString(const std::string& text)
{
    std::vector<std::string> pieces;
    // Both characters separate, so the text written by toSizeString reads back as two pieces.
    tokenize(text, " x", pieces);
    if (pieces.size() < 2)
        return;
    setWH(readFloat(pieces[0]), readFloat(pieces[1]));
}

void Dimension::setWidth(float value) { width = value; }
void Dimension::setHeight(float value) { height = value; }
void Dimension::setDepth(float value) { depth = value; }
