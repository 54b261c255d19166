/*
 * Keeps numbers within their type or within given limits, and reports definition values that had
 * to be moved. The arithmetic helpers pick a limit when a result does not fit. The two definition
 * functions clamp first, then compare with the original to decide whether to report. The lines
 * already printed sit in one program-wide set behind a mutex, which forgetDefinitionReports
 * empties.
 */
#include "core/util/Bounds.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <iostream>
#include <mutex>
#include <set>

#include "core/util/StringUtil.h"

int saturatingAdd(int a, int b)
{
    int result = 0;
    if (__builtin_add_overflow(a, b, &result))
        return b > 0 ? INT_MAX : INT_MIN;
    return result;
}

int saturatingSub(int a, int b)
{
    int result = 0;
    // Subtracting a negative number can only overflow upwards, so b alone picks the limit: 0 -
    // INT_MIN gives INT_MAX.
    if (__builtin_sub_overflow(a, b, &result))
        return b < 0 ? INT_MAX : INT_MIN;
    return result;
}

int saturatingMul(int a, int b)
{
    int result = 0;
    // A zero factor never overflows, so equal signs here mean a product that is too large, and
    // unequal ones a product that is too small.
    if (__builtin_mul_overflow(a, b, &result))
        return (a < 0) == (b < 0) ? INT_MAX : INT_MIN;
    return result;
}

int boundedFloatToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // The limits are tested before the cast, because casting a double outside the range of int is
    // undefined.
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

float finiteFloat(double value, float fallback)
{
    if (!std::isfinite(value))
        return fallback;
    if (value > static_cast<double>(FLT_MAX))
        return FLT_MAX;
    if (value < -static_cast<double>(FLT_MAX))
        return -FLT_MAX;
    return static_cast<float>(value);
}

int clampInt(int value, int lo, int hi)
{
    return value < lo ? lo : (value > hi ? hi : value);
}

float clampFloat(float value, float lo, float hi)
{
    // NaN fails both comparisons below and would otherwise pass through unclamped.
    if (std::isnan(value))
        return lo;
    return value < lo ? lo : (value > hi ? hi : value);
}

namespace {

struct Reports {
    std::mutex guard;
    std::set<std::string> lines;
};

Reports& reports()
{
    static Reports made;
    return made;
}

void reportOnce(const std::string& file, const std::string& element, const std::string& attribute,
                const std::string& value, const std::string& lo, const std::string& hi, const std::string& used)
{
    // The whole text is the key, so a change in the limits or the value used also counts as a new
    // report.
    const std::string line = file + ": <" + element + "> \"" + attribute + "\" " + value + " is out of range " + lo +
                             ".." + hi + ", using " + used;
    Reports& r = reports();
    std::lock_guard<std::mutex> lock(r.guard);
    if (r.lines.insert(line).second)
        std::cout << line << std::endl;
}

} // namespace

void forgetDefinitionReports()
{
    Reports& r = reports();
    std::lock_guard<std::mutex> lock(r.guard);
    r.lines.clear();
}

int boundDefinitionInt(int value, int lo, int hi, const std::string& file, const std::string& element,
                       const std::string& attribute)
{
    const int bounded = clampInt(value, lo, hi);
    if (bounded != value)
        reportOnce(file, element, attribute, intToString(value), intToString(lo), intToString(hi),
                   intToString(bounded));
    return bounded;
}

float boundDefinitionFloat(float value, float lo, float hi, const std::string& file, const std::string& element,
                           const std::string& attribute)
{
    const float bounded = clampFloat(value, lo, hi);
    // NaN differs from every number, so it is reported too, with lo as the value used.
    if (bounded != value)
        reportOnce(file, element, attribute, floatToString(value), floatToString(lo), floatToString(hi),
                   floatToString(bounded));
    return bounded;
}
