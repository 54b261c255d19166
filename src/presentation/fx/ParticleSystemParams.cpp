#include "presentation/fx/ParticleSystemParams.h"

#include <tinyxml.h>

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

void ParticleSystemParams::readFrom(const TiXmlElement* element)
{
    if (!element)
        return;
    id = textAttribute(element, "id");
    texture = textAttribute(element, "texture");
    flowRate = intAttribute(element, "flowRate", 0);
    initialParticles = intAttribute(element, "initialParticles", 0);
    maxParticles = intAttribute(element, "maxParticles", 32);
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
    animFPS = intAttribute(element, "animFPS", 0);
    glowSteps = intAttribute(element, "glowSteps", 1);
}
