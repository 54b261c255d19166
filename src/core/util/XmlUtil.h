#pragma once
#include <string>

#include <tinyxml.h>

#include "core/util/Vector.h"

// Typed attribute access. There is no bool or string getter: readers take
// element->Attribute(name) (null when missing) and apply parseBool or their own default.
// A null element is ignored by the setters and reads as missing.

void setStringAttribute(TiXmlElement* element, const std::string& name, const std::string& text);
void setIntAttribute(TiXmlElement* element, const std::string& name, int value);
// "true" or "false"
void setBoolAttribute(TiXmlElement* element, const std::string& name, bool value);
// Six decimals ("%f"), as every saved time and amount is written.
void setFloatAttribute(TiXmlElement* element, const std::string& name, float value);
// "x,y,z"
void setVectorAttribute(TiXmlElement* element, const std::string& name, const Vector& value);

// parseLeadingInt of the text (saturating); 0 when missing.
int getIntAttribute(const TiXmlElement* element, const std::string& name);
// parseLeadingFloat of the text (always finite); 0 when missing.
float getFloatAttribute(const TiXmlElement* element, const std::string& name);
// Applies Vector::fromString when present, so put the default into `value` first.
void getVectorAttribute(const TiXmlElement* element, const std::string& name, Vector& value);
