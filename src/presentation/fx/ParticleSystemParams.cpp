#include "presentation/fx/ParticleSystemParams.h"

#include <tinyxml.h>

#include "core/util/Bounds.h"
#include "core/util/XmlUtil.h"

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

std::string textAttribute(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? std::string(text) : std::string();
}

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

int countAttribute(const TiXmlElement* element, const char* name, int absent, int hi, const std::string& file)
{
    return boundDefinitionInt(intAttribute(element, name, absent), 0, hi, file, element->Value(), name);
}

// The types' own text forms leave the value alone when the text has the wrong shape, so
// every field starts from zero.
void vectorAttribute(const TiXmlElement* element, const char* name, Vector& out)
{
    out.setXYZ(0, 0, 0);
    if (const char* text = element->Attribute(name))
        out.fromString(text);
}

void colourAttribute(const TiXmlElement* element, const char* name, RGBAColour& out)
{
    out.setRGBA(0, 0, 0, 0);
    if (const char* text = element->Attribute(name))
        out.fromString(text);
}

void dimensionAttribute(const TiXmlElement* element, const char* name, Dimension& out)
{
    out.setWHD(0, 0, 0);
    if (const char* text = element->Attribute(name))
        out.fromString(text);
}

} // namespace

void ParticleSystemParams::readFrom(const TiXmlElement* element, const std::string& file)
{
    if (!element)
        return;
    id = textAttribute(element, "id");
    texture = textAttribute(element, "texture");
    flowRate = countAttribute(element, "flowRate", 0, kMaxFlowRate, file);
    initialParticles = countAttribute(element, "initialParticles", 0, kMaxParticlesPerSystem, file);
    maxParticles = countAttribute(element, "maxParticles", 32, kMaxParticlesPerSystem, file);
    vectorAttribute(element, "posVarLow", posVarLow);
    vectorAttribute(element, "posVarHigh", posVarHigh);
    vectorAttribute(element, "vel", vel);
    vectorAttribute(element, "velVarLow", velVarLow);
    vectorAttribute(element, "velVarHigh", velVarHigh);
    vectorAttribute(element, "acc", acc);
    vectorAttribute(element, "accVarLow", accVarLow);
    vectorAttribute(element, "accVarHigh", accVarHigh);
    colourAttribute(element, "colour", colour);
    colourAttribute(element, "colourVarLow", colourVarLow);
    colourAttribute(element, "colourVarHigh", colourVarHigh);
    colourAttribute(element, "colourVel", colourVel);
    colourAttribute(element, "colourVelVarLow", colourVelVarLow);
    colourAttribute(element, "colourVelVarHigh", colourVelVarHigh);
    dimensionAttribute(element, "dimension", dimension);
    dimensionAttribute(element, "dimensionVarLow", dimensionVarLow);
    dimensionAttribute(element, "dimensionVarHigh", dimensionVarHigh);
    dimensionAttribute(element, "endDimension", endDimension);
    dimensionAttribute(element, "endDimensionVarLow", endDimensionVarLow);
    dimensionAttribute(element, "endDimensionVarHigh", endDimensionVarHigh);
    systemLifeTime = getFloatAttribute(element, "systemLifeTime");
    particleLifeTime = getFloatAttribute(element, "particleLifeTime");
    dimensionAttribute(element, "particleLifeTimeVar", particleLifeTimeVar);
    blendMode = intAttribute(element, "blendMode", 0);
    generationShape = textAttribute(element, "generationShape");
    generationShapeVar1 = getFloatAttribute(element, "generationShapeVar1");
    generationShapeVar2 = getFloatAttribute(element, "generationShapeVar2");
    animFPS = countAttribute(element, "animFPS", 0, kMaxAnimFPS, file);
    glowSteps = countAttribute(element, "glowSteps", 1, kMaxGlowSteps, file);
}
