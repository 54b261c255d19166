#include "core/util/StringUtil.h"

#include "core/util/Bounds.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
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

namespace {

// Calls visit(start, index) for every comma-separated piece; visit returns where its reading
// of the piece stopped (at least start), and the walk goes on to the next comma from there.
// Returns how many pieces there are.
template <typename Visit>
int forEachCommaField(const char* text, Visit visit)
{
    int count = 0;
    const char* p = text;
    while (*p) {
        while (*p == ',')
            ++p;
        if (!*p)
            break;
        p = visit(p, count);
        ++count;
        while (*p && *p != ',')
            ++p;
    }
    return count;
}

bool isDigit(char c)
{
    return static_cast<unsigned>(c - '0') < 10u;
}

// readDecimal, also giving where the number ends.
[[gnu::always_inline]] inline const char* scanDecimal(const char* text, double* value)
{
    // Whole numbers up to 2^53 and powers of ten up to 1e19 are exact doubles, so one
    // division of the two is correctly rounded: the very value strtod gives.
    static const double kPowersOfTen[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                          1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    const std::uint64_t kExactLimit = std::uint64_t(1) << 53;
    // More digits may overflow the mantissa (harmlessly: it is then not used).
    const int kMaxDigits = 19;
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    std::uint64_t mantissa = 0;
    const char* whole = p;
    for (; isDigit(*p); ++p)
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    int digits = static_cast<int>(p - whole);
    int fractionDigits = 0;
    if (*p == '.') {
        const char* fraction = ++p;
        for (; isDigit(*p); ++p)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        fractionDigits = static_cast<int>(p - fraction);
        digits += fractionDigits;
    }
    const bool plain = digits > 0 && digits <= kMaxDigits && mantissa <= kExactLimit;
    // strtod would read on into an exponent or a hex number; at anything else it stops here too.
    const int lower = *p | 0x20;
    if (!plain || lower == 'e' || lower == 'x') {
        char* end = nullptr;
        *value = std::strtod(text, &end);
        return end;
    }
    double result = static_cast<double>(mantissa);
    if (fractionDigits > 0)
        result /= kPowersOfTen[fractionDigits];
    *value = negative ? -result : result;
    return p;
}

} // namespace

int commaFieldStarts(const char* text, const char** starts, int max)
{
    return forEachCommaField(text, [&](const char* start, int index) {
        if (index < max)
            starts[index] = start;
        return start;
    });
}

double readDecimal(const char* text)
{
    double value;
    scanDecimal(text, &value);
    return value;
}

int readCommaNumbers(const char* text, double* values, int max)
{
    // scanDecimal's plain path reads every piece of a level's corners and colours in one pass
    // (whole numbers are plain too); only the rest goes back to strtod.
    return forEachCommaField(text, [&](const char* start, int index) {
        if (index >= max)
            return start;
        return scanDecimal(start, &values[index]);
    });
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
    return finiteFloat(readDecimal(text.c_str()));
}
