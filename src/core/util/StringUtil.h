#pragma once
#include <string>
#include <vector>

// Text helpers shared by every reader and writer of the game's text formats.

// Appends every maximal run of characters containing none of `delimiters` to `out`.
// Empty pieces never appear; `out` is not emptied first.
void tokenize(const std::string& text, const std::string& delimiters, std::vector<std::string>& out);

// The comma-separated pieces of `text` as tokenize would cut them, without copying them: stores
// where each of the first `max` pieces starts and returns how many pieces there are. A number
// reader that stops at a comma (atof, strtod) reads a piece in place.
int commaFieldStarts(const char* text, const char** starts, int max);

// The number at the start of `text` exactly as strtod (and so atof) reads it, bit for bit, 0
// without digits. Plain decimals ("-12", "0.5", "1.000000") are read without strtod's general
// machinery; anything else (exponents, hex, "inf", leading spaces, many digits) goes to strtod.
double readDecimal(const char* text);

// The comma-separated pieces of `text` read with readDecimal into the first `max` slots of
// `values`; returns how many pieces there are (as commaFieldStarts counts them).
int readCommaNumbers(const char* text, double* values, int max);

std::string toLowerCase(const std::string& text);

// 0 when equal ignoring case; otherwise +1 when `a` sorts first, -1 when `b` does.
int compareNoCase(const std::string& a, const std::string& b);

// "save1.xml" -> "save1", ".xml". False (both empty) when there is no dot.
bool splitAtLastDot(std::string& base, std::string& extension, const std::string& path);

// Writes with 15 significant digits, then cuts (no rounding) to `digits` characters from the dot.
std::string formatDecimal(double value, int digits);

// True only for exactly "true".
inline bool parseBool(const char* text)
{
    return text != nullptr && text[0] == 't' && text[1] == 'r' && text[2] == 'u' && text[3] == 'e' && text[4] == '\0';
}
std::string boolToString(bool value);

// The standard stream's default float form (at most six significant digits).
std::string floatToString(float value);
std::string intToString(int value);

// A whole number from the start of the text (leading spaces, optional sign, digits), 0 without
// digits, as atoi reads level parameters; values beyond an int saturate instead of overflowing.
int parseLeadingInt(const std::string& text);

// A decimal number from the start of the text, as atof reads it, 0 without digits. Infinities
// and NaN read as 0 and finite values beyond a float saturate, so no reader stores a value
// that later arithmetic or a conversion to int cannot handle.
float parseLeadingFloat(const std::string& text);
