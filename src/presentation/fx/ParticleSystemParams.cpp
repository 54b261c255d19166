/*
 * Turns one XML element into a particle definition. readFrom first prints messages about
 * attributes it does not know and scalars that are not proper numbers, then fills the fields one
 * after another through small helpers. Those helpers clamp counts, and they zero each vector,
 * colour and dimension before parsing it. Malformed text does not stop the read: the field takes
 * what the lenient parse makes of it, and a message on standard output names the file, line and
 * effect id.
 */
#include "presentation/fx/ParticleSystemParams.h"

#include <tinyxml.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "core/util/Bounds.h"
#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"

// A definition that was not read from an element has maxParticles 0 and glowSteps 0, not the 32
// and 1 that readFrom gives for absent attributes.
ParticleSystemParams::ParticleSystemParams()
    : flowRate(0), initialParticles(0), maxParticles(0), posVarLow(0, 0, 0), posVarHigh(0, 0, 0), vel(0, 0, 0),
      velVarLow(0, 0, 0), velVarHigh(0, 0, 0), acc(0, 0, 0), accVarLow(0, 0, 0), accVarHigh(0, 0, 0),
      colour(0, 0, 0, 0), colourVarLow(0, 0, 0, 0), colourVarHigh(0, 0, 0, 0), colourVel(0, 0, 0, 0),
      colourVelVarLow(0, 0, 0, 0), colourVelVarHigh(0, 0, 0, 0), dimension(0, 0, 0), dimensionVarLow(0, 0, 0),
      dimensionVarHigh(0, 0, 0), endDimension(0, 0, 0), endDimensionVarLow(0, 0, 0),
      endDimensionVarHigh(0, 0, 0), systemLifeTime(0), particleLifeTime(0), particleLifeTimeVar(0, 0, 0),
      blendMode(0), generationShapeVar1(0), generationShapeVar2(0), animFPS(0), glowSteps(0)
{
}

ParticleSystemParams::~ParticleSystemParams() {}

namespace {

// Attribute returns null when the attribute is absent, and a std::string must not be built from
// null, so absent text becomes an empty string. Callers cannot tell an absent attribute from an
// empty one.
std::string textAttribute(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? std::string(text) : std::string();
}

// Presence is tested apart from the value, so a written 0 stays 0 and only a missing attribute
// takes `absent`. Text that is present but unreadable does not fall back to `absent` either.
int intAttribute(const TiXmlElement* element, const char* name, int absent)
{
    return element->Attribute(name) ? getIntAttribute(element, name) : absent;
}

// A system allocates all its particles up front (about 400 bytes each) and emits its initial
// burst in one step, so these bound the memory and time one definition can ask for.
const int kMaxParticlesPerSystem = 10000;
const int kMaxFlowRate = 100000;
const int kMaxGlowSteps = 64;
const int kMaxAnimFPS = 1000;

// The lower bound is 0 for every count, so maxParticles="-5" ends as 0 and maxParticles="20000" as
// 10000. The default passes through the same bounds, so `absent` has to lie between 0 and `hi` to
// arrive unchanged.
int countAttribute(const TiXmlElement* element, const char* name, int absent, int hi, const std::string& file)
{
    return boundDefinitionInt(intAttribute(element, name, absent), 0, hi, file, element->Value(), name);
}

// Must hold every attribute name readFrom asks for. A field added there but not here would still
// be read, yet its author would be told that the attribute was ignored.
const char* const attributeNames[] = {
    "id", "texture", "flowRate", "initialParticles", "maxParticles", "posVarLow", "posVarHigh", "vel", "velVarLow",
    "velVarHigh", "acc", "accVarLow", "accVarHigh", "colour", "colourVarLow", "colourVarHigh", "colourVel",
    "colourVelVarLow", "colourVelVarHigh", "dimension", "dimensionVarLow", "dimensionVarHigh", "endDimension",
    "endDimensionVarLow", "endDimensionVarHigh", "systemLifeTime", "particleLifeTime", "particleLifeTimeVar",
    "blendMode", "generationShape", "generationShapeVar1", "generationShapeVar2", "animFPS", "glowSteps"};

// Where an author finds the effect a message is about.
std::string placeOf(const TiXmlElement* element, const std::string& file)
{
    // The id may be missing from the very element being reported, and a null pointer cannot be
    // appended to a string, so it is shown as empty quotes.
    const char* id = element->Attribute("id");
    return file + " line " + intToString(element->Row()) + ": <" + element->Value() + " id=\"" + (id ? id : "") +
           "\"> ";
}

// Accepts an optional sign and at least one digit, with blanks around them. For " -12 " first is
// 1, last is 3 and digits is 2; the next character that is no digit is the blank at 4, past last,
// so it passes. A lone "-" fails because digits (1) is beyond last (0), and "1,5" fails at its
// comma.
bool isWholeNumber(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const std::size_t last = text.find_last_not_of(" \t");
    std::size_t digits = text[first] == '-' || text[first] == '+' ? first + 1 : first;
    // When digits run to the end of the text the search gives npos, the largest size_t, which also
    // counts as past last.
    return digits <= last && text.find_first_not_of("0123456789", digits) > last;
}

// Stricter than the reading itself: the whole piece apart from outer blanks must be one finite
// number. "1.5e3" passes; "1.5x" leaves end on the x and fails, and "inf" or "nan" is parsed by
// strtod but turned down by isfinite.
bool isNumber(const std::string& piece)
{
    const std::size_t first = piece.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const std::string text = piece.substr(first, piece.find_last_not_of(" \t") - first + 1);
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(value);
}

// Whether the attribute, when present, is a list of fewest..most numbers.
bool isNumberList(const TiXmlElement* element, const char* name, std::size_t fewest, std::size_t most)
{
    const char* text = element->Attribute(name);
    // An absent attribute is no mistake, since the field simply keeps its default.
    if (!text)
        return true;
    std::vector<std::string> pieces;
    tokenize(text, ",", pieces);
    // Both the number of pieces and each piece count: with limits 2 and 3, "10,20" fits, while
    // "10" has too few pieces and "10,abc" has one that is not a number.
    bool fits = pieces.size() >= fewest && pieces.size() <= most;
    for (const std::string& piece : pieces)
        fits = fits && isNumber(piece);
    return fits;
}

// The value is read as before whatever its form (a colour of three numbers stays a transparent
// black, whose particles are never seen), but the author is told what was made of it.
template <class Value>
void readNumbers(const TiXmlElement* element, const char* name, Value& out, const std::string& file,
                 std::size_t fewest, std::size_t most, const char* expected)
{
    const char* text = element->Attribute(name);
    if (!text)
        return;
    // Parsing comes before the check so that the message can show the value really in use. The
    // caller must have zeroed `out`, because text of the wrong shape may leave it untouched.
    out.fromString(text);
    if (!isNumberList(element, name, fewest, most))
        std::cout << placeOf(element, file) << "\"" << name << "\" \"" << text << "\" is not " << expected
                  << ", using " << out.toString() << std::endl;
}

// The types' own text forms leave the value alone when the text has the wrong shape, so
// every field starts from zero.
void vectorAttribute(const TiXmlElement* element, const char* name, Vector& out, const std::string& file)
{
    out.setXYZ(0, 0, 0);
    readNumbers(element, name, out, file, 2, 3, "two or three numbers");
}

void colourAttribute(const TiXmlElement* element, const char* name, RGBAColour& out, const std::string& file)
{
    out.setRGBA(0, 0, 0, 0);
    readNumbers(element, name, out, file, 4, 4, "four numbers");
}

void dimensionAttribute(const TiXmlElement* element, const char* name, Dimension& out, const std::string& file)
{
    out.setWHD(0, 0, 0);
    readNumbers(element, name, out, file, 2, 3, "two or three numbers");
}

// Numbers are read up to the first character that is not part of one, so "two" or "1,5" gives a
// lifetime or a rate the author did not mean without a word.
void reportNonNumbers(const TiXmlElement* element, const std::string& file)
{
    // These are the attributes readFrom reads as integers; a new one belongs in this list too.
    // Only a message is printed here, with the number before any clamping, so "20000x" for
    // maxParticles is reported as 20000 and bounded later.
    for (const char* name : {"flowRate", "initialParticles", "maxParticles", "blendMode", "animFPS", "glowSteps"}) {
        const char* text = element->Attribute(name);
        if (text && !isWholeNumber(text))
            std::cout << placeOf(element, file) << "\"" << name << "\" \"" << text
                      << "\" is not a whole number, read as " << parseLeadingInt(text) << std::endl;
    }
    // The same check for the attributes read with getFloatAttribute. particleLifeTimeVar is left
    // out because it is a list, which readNumbers checks.
    for (const char* name : {"systemLifeTime", "particleLifeTime", "generationShapeVar1", "generationShapeVar2"}) {
        const char* text = element->Attribute(name);
        if (text && !isNumber(text))
            std::cout << placeOf(element, file) << "\"" << name << "\" \"" << text << "\" is not a number, read as "
                      << floatToString(parseLeadingFloat(text)) << std::endl;
    }
}

// Names are matched exactly, so "maxparticles" or "flowrate" would be left out without a word.
void reportUnknownAttributes(const TiXmlElement* element, const std::string& file)
{
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        bool known = false;
        // NameTStr gives a string object, so == compares the characters; comparing two char
        // pointers would only compare addresses.
        for (const char* name : attributeNames)
            known = known || a->NameTStr() == name;
        if (!known)
            std::cout << placeOf(element, file) << "unknown attribute \"" << a->Name() << "\" ignored" << std::endl;
    }
}

} // namespace

void ParticleSystemParams::readFrom(const TiXmlElement* element, const std::string& file)
{
    // Without an element every field keeps its earlier value; the defaults are not applied.
    if (!element)
        return;
    reportUnknownAttributes(element, file);
    reportNonNumbers(element, file);
    id = textAttribute(element, "id");
    texture = textAttribute(element, "texture");
    flowRate = countAttribute(element, "flowRate", 0, kMaxFlowRate, file);
    initialParticles = countAttribute(element, "initialParticles", 0, kMaxParticlesPerSystem, file);
    // Only a missing attribute gives 32. A written 0 is within bounds and stays, which makes a
    // pool without particles.
    maxParticles = countAttribute(element, "maxParticles", 32, kMaxParticlesPerSystem, file);
    vectorAttribute(element, "posVarLow", posVarLow, file);
    vectorAttribute(element, "posVarHigh", posVarHigh, file);
    vectorAttribute(element, "vel", vel, file);
    vectorAttribute(element, "velVarLow", velVarLow, file);
    vectorAttribute(element, "velVarHigh", velVarHigh, file);
    vectorAttribute(element, "acc", acc, file);
    vectorAttribute(element, "accVarLow", accVarLow, file);
    vectorAttribute(element, "accVarHigh", accVarHigh, file);
    colourAttribute(element, "colour", colour, file);
    colourAttribute(element, "colourVarLow", colourVarLow, file);
    colourAttribute(element, "colourVarHigh", colourVarHigh, file);
    colourAttribute(element, "colourVel", colourVel, file);
    colourAttribute(element, "colourVelVarLow", colourVelVarLow, file);
    colourAttribute(element, "colourVelVarHigh", colourVelVarHigh, file);
    dimensionAttribute(element, "dimension", dimension, file);
    dimensionAttribute(element, "dimensionVarLow", dimensionVarLow, file);
    dimensionAttribute(element, "dimensionVarHigh", dimensionVarHigh, file);
    dimensionAttribute(element, "endDimension", endDimension, file);
    dimensionAttribute(element, "endDimensionVarLow", endDimensionVarLow, file);
    dimensionAttribute(element, "endDimensionVarHigh", endDimensionVarHigh, file);
    // Lifetimes are not bounded like the counts, since zero and negative values have meanings of
    // their own: 0 or less for an unlimited system, -1 for immortal particles.
    systemLifeTime = getFloatAttribute(element, "systemLifeTime");
    particleLifeTime = getFloatAttribute(element, "particleLifeTime");
    dimensionAttribute(element, "particleLifeTimeVar", particleLifeTimeVar, file);
    // Needs no bounds, because 2 is the one value told apart from the rest.
    blendMode = intAttribute(element, "blendMode", 0);
    generationShape = textAttribute(element, "generationShape");
    generationShapeVar1 = getFloatAttribute(element, "generationShapeVar1");
    generationShapeVar2 = getFloatAttribute(element, "generationShapeVar2");
    animFPS = countAttribute(element, "animFPS", 0, kMaxAnimFPS, file);
    glowSteps = countAttribute(element, "glowSteps", 1, kMaxGlowSteps, file);
}
