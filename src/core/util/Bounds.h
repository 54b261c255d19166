#pragma once
#include <string>

// Arithmetic on numbers that come from files and commands. Game values are ints and floats;
// these keep every result inside its type instead of overflowing.

int saturatingAdd(int a, int b);
int saturatingSub(int a, int b);
int saturatingMul(int a, int b);
// Truncates toward zero like a cast; NaN gives 0 and values beyond an int saturate.
int boundedFloatToInt(double value);
// Non-finite values give `fallback`; finite ones beyond a float saturate.
float finiteFloat(double value, float fallback = 0.0f);
int clampInt(int value, int lo, int hi);
// NaN gives `lo`.
float clampFloat(float value, float lo, float hi);

// A value of a definition file held to lo..hi. A value outside is reported once per file,
// element, attribute and value, so a level full of one bad pickup prints one line:
//   data/weapons.xml: <shotgun> "numshots" 99999999 is out of range 1..100, using 100
int boundDefinitionInt(int value, int lo, int hi, const std::string& file, const std::string& element,
                       const std::string& attribute);
float boundDefinitionFloat(float value, float lo, float hi, const std::string& file, const std::string& element,
                           const std::string& attribute);
// Reports every value again from now on (a game started again says what its files hold).
void forgetDefinitionReports();
