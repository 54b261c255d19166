#include "core/util/StringUtil.h"

#include "core/util/Bounds.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

void tokenize(const std::string& text, const std::string& delimiters, std::vector<std::string>& out)
{
    std::string::size_type pos = text.find_first_not_of(delimiters, 0);
    while (pos != std::string::npos) {
        std::string::size_type end = text.find_first_of(delimiters, pos);
        out.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos)
            break;
        pos = text.find_first_not_of(delimiters, end);
    }
}

int commaFieldStarts(const char* text, const char** starts, int max)
{
    int count = 0;
    const char* p = text;
    while (*p) {
        while (*p == ',')
            ++p;
        if (!*p)
            break;
        if (count < max)
            starts[count] = p;
        ++count;
        while (*p && *p != ',')
            ++p;
    }
    return count;
}

std::string toLowerCase(const std::string& text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

int compareNoCase(const std::string& a, const std::string& b)
{
    std::string::size_type n = a.size() < b.size() ? a.size() : b.size();
    for (std::string::size_type i = 0; i < n; ++i) {
        int ca = std::toupper(static_cast<unsigned char>(a[i]));
        int cb = std::toupper(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? 1 : -1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? 1 : -1;
}

bool splitAtLastDot(std::string& base, std::string& extension, const std::string& path)
{
    base.clear();
    extension.clear();
    std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    base = path.substr(0, dot);
    extension = path.substr(dot);
    return true;
}

std::string formatDecimal(double value, int digits)
{
    std::ostringstream out;
    out.precision(15);
    out << value;
    std::string text = out.str();
    std::string::size_type dot = text.find('.');
    if (dot != std::string::npos && digits >= 0 && text.size() > dot + static_cast<std::string::size_type>(digits))
        text.resize(dot + static_cast<std::string::size_type>(digits));
    return text;
}

bool parseBool(const char* text)
{
    return text != nullptr && std::strcmp(text, "true") == 0;
}

std::string boolToString(bool value)
{
    return value ? "true" : "false";
}

std::string floatToString(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string intToString(int value)
{
    return std::to_string(value);
}

int parseLeadingInt(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

float parseLeadingFloat(const std::string& text)
{
    return finiteFloat(std::strtod(text.c_str(), nullptr));
}
