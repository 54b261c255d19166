/*
 * Stores a colour as four floats and converts it to and from comma-separated text. Numbers are
 * read with atof and written with floatToString, so a value needing more than six significant
 * digits may come back slightly changed.
 */
#include "core/util/RGBAColour.h"

#include <cstdlib>
#include <vector>

#include "core/util/StringUtil.h"

// Text without a leading number reads as 0, so it sets the channel to 0 instead of leaving it
// alone.
static float readFloat(const std::string& text)
{
    return static_cast<float>(std::atof(text.c_str()));
}

RGBAColour::RGBAColour() : r(0), g(0), b(0), a(0) {}

RGBAColour::RGBAColour(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}

RGBAColour::~RGBAColour() = default;

float RGBAColour::getR() const { return r; }
float RGBAColour::getG() const { return g; }
float RGBAColour::getB() const { return b; }
float RGBAColour::getA() const { return a; }

std::string RGBAColour::getRString() const { return floatToString(r); }
std::string RGBAColour::getGString() const { return floatToString(g); }
std::string RGBAColour::getBString() const { return floatToString(b); }
std::string RGBAColour::getAString() const { return floatToString(a); }

std::string RGBAColour::toString() const
{
    return getRString() + "," + getGString() + "," + getBString() + "," + getAString();
}

void RGBAColour::fromString(const std::string& text)
{
    // These point into text and are read in place, since atof stops at each comma. Only four
    // starts are stored but counting goes on: "1,2,3,4,5" gives 5 and "1,,2,3" gives 3, and both
    // are refused.
    const char* pieces[4];
    if (commaFieldStarts(text.c_str(), pieces, 4) != 4)
        return;
    // Unlike setRGBA, which writes the fields directly, this goes through the virtual setters, so
    // an override sees each channel.
    setR(static_cast<float>(std::atof(pieces[0])));
    setG(static_cast<float>(std::atof(pieces[1])));
    setB(static_cast<float>(std::atof(pieces[2])));
    setA(static_cast<float>(std::atof(pieces[3])));
}

void RGBAColour::setRGB(float nr, float ng, float nb)
{
    r = nr;
    g = ng;
    b = nb;
}

void RGBAColour::setRGBA(float nr, float ng, float nb, float na)
{
    r = nr;
    g = ng;
    b = nb;
    a = na;
}

void RGBAColour::set(const RGBAColour& o)
{
    setRGBA(o.r, o.g, o.b, o.a);
}

void RGBAColour::setRText(const std::string& text) { setR(readFloat(text)); }
void RGBAColour::setR(float value) { r = value; }
void RGBAColour::setGText(const std::string& text) { setG(readFloat(text)); }
void RGBAColour::setG(float value) { g = value; }
void RGBAColour::setBText(const std::string& text) { setB(readFloat(text)); }
void RGBAColour::setB(float value) { b = value; }
void RGBAColour::setAText(const std::string& text) { setA(readFloat(text)); }
void RGBAColour::setA(float value) { a = value; }
