#pragma once
#include <string>

#include "core/util/Dimension.h"
#include "core/util/RGBAColour.h"
#include "core/util/Vector.h"

class TiXmlElement;

// One particle definition. Each field is also the name of its attribute in the definition file.
class ParticleSystemParams {
public:
    ParticleSystemParams();
    virtual ~ParticleSystemParams();

    // Sets every field from the element's attributes; absent ones take the file's defaults
    // (maxParticles 32, glowSteps 1, everything else empty or zero). Counts and rates outside
    // what a system can hold are clamped and reported against `file`.
    void readFrom(const TiXmlElement* element, const std::string& file = std::string());

    std::string id;
    // Relative to "data/".
    std::string texture;
    int flowRate;
    int initialParticles;
    int maxParticles;
    Vector posVarLow, posVarHigh;
    Vector vel;
    Vector velVarLow, velVarHigh;
    Vector acc;
    Vector accVarLow, accVarHigh;
    RGBAColour colour;
    RGBAColour colourVarLow, colourVarHigh;
    RGBAColour colourVel;
    RGBAColour colourVelVarLow, colourVelVarHigh;
    Dimension dimension;
    Dimension dimensionVarLow, dimensionVarHigh;
    Dimension endDimension;
    Dimension endDimensionVarLow, endDimensionVarHigh;
    // Seconds; 0 or less is unlimited.
    float systemLifeTime;
    // Seconds; exactly -1 makes the particles immortal.
    float particleLifeTime;
    Dimension particleLifeTimeVar;
    // 2 alpha blending, anything else additive.
    int blendMode;
    // "sphere" sends particles in random directions; anything else along vel.
    std::string generationShape;
    float generationShapeVar1, generationShapeVar2;
    int animFPS;
    int glowSteps;
};
