/*
 * Reads and writes the numbers and flags of level objects as text, holding numbers read within the
 * common limit. savedFloat goes through levelFloat, so parameters and saved values obey the same
 * bounds.
 */
#include "objects/LevelValues.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <tinyxml.h>

#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"

float levelFloat(const std::string& text)
{
    const double value = std::atof(text.c_str());
    // Tested before the limits, so infinity gives 0 and not the limit; a finite "2e9" gives 1e9.
    if (!std::isfinite(value))
        return 0.0f;
    if (value > kLevelNumberLimit)
        return kLevelNumberLimit;
    if (value < -kLevelNumberLimit)
        return -kLevelNumberLimit;
    return static_cast<float>(value);
}

float savedFloat(const TiXmlElement* element, const char* name)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    return text ? levelFloat(text) : 0.0f;
}

bool savedBool(const TiXmlElement* element, const char* name)
{
    return element && parseBool(element->Attribute(name));
}

void setSavedFloat(TiXmlElement* element, const char* name, float value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    setStringAttribute(element, name, buffer);
}
