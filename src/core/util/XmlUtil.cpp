/*
 * Writes typed values as TinyXML attributes and reads them back. The setters turn each value into
 * text and leave a null element alone. The getters fetch their text through one helper, where a
 * null element and a missing attribute both come out as null, and test for that before parsing.
 */
#include "core/util/XmlUtil.h"

#include <cstdio>
#include <cstdlib>

#include "core/util/StringUtil.h"

static const char* attributeText(const TiXmlElement* element, const std::string& name)
{
    return element ? element->Attribute(name.c_str()) : nullptr;
}

void setStringAttribute(TiXmlElement* element, const std::string& name, const std::string& text)
{
    if (element)
        element->SetAttribute(name, text);
}

void setIntAttribute(TiXmlElement* element, const std::string& name, int value)
{
    if (element)
        element->SetAttribute(name, intToString(value));
}

void setBoolAttribute(TiXmlElement* element, const std::string& name, bool value)
{
    if (element)
        element->SetAttribute(name, boolToString(value));
}

void setFloatAttribute(TiXmlElement* element, const std::string& name, float value)
{
    // The largest float prints 39 digits before the point; with sign, point, six decimals and
    // terminator that makes 48 characters, so 64 are enough.
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    setStringAttribute(element, name, text);
}

void setVectorAttribute(TiXmlElement* element, const std::string& name, const Vector& value)
{
    if (element)
        element->SetAttribute(name, value.toString());
}

int getIntAttribute(const TiXmlElement* element, const std::string& name)
{
    const char* text = attributeText(element, name);
    return text ? parseLeadingInt(text) : 0;
}

float getFloatAttribute(const TiXmlElement* element, const std::string& name)
{
    const char* text = attributeText(element, name);
    return text ? parseLeadingFloat(text) : 0.0f;
}

void getVectorAttribute(const TiXmlElement* element, const std::string& name, Vector& value)
{
    const char* text = attributeText(element, name);
    if (text)
        value.fromString(text);
}
