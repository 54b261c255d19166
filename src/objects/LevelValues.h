#pragma once
#include <string>

class TiXmlElement;

// Numbers of level parameters and saved states of level objects, kept finite and within
// reach of game time so no later sum overflows or turns into NaN.

// The larger magnitude a level or save game may give a number (about 11 days in ms).
constexpr float kLevelNumberLimit = 1.0e9f;

// The text read as a decimal number (atof); no number, NaN or infinity gives 0, and the
// value is held within +-kLevelNumberLimit.
float levelFloat(const std::string& text);
// The attribute read as levelFloat; a missing attribute reads as 0.
float savedFloat(const TiXmlElement* element, const char* name);
// "true" only for exactly "true"; a missing attribute reads as false.
bool savedBool(const TiXmlElement* element, const char* name);
// The number with six places after the point ("%f").
void setSavedFloat(TiXmlElement* element, const char* name, float value);
