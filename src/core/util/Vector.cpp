/*
 * Implements a vector's text conversion, comparison and length arithmetic. The text lives in a
 * string cached on the object: toString refreshes it, and assignment uses copyText to carry it
 * over.
 */
#include "core/util/Vector.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/util/StringUtil.h"

// The zeros remain where fromString sets nothing: "5,6" leaves z at 0 and "5" leaves all of them
// at 0.
Vector::Vector(const std::string& text) : x(0), y(0), z(0), w(0)
{
    fromString(text);
}

// Afterwards this vector has a cached text exactly when other has one. An existing string is
// reused rather than reallocated.
void Vector::copyText(const Vector& other)
{
    if (!other.cachedText)
        cachedText.reset();
    else if (cachedText)
        *cachedText = *other.cachedText;
    else
        cachedText = std::make_unique<std::string>(*other.cachedText);
}

const std::string& Vector::toString() const
{
    // The text is rebuilt on every call because x, y and z are public and may have changed. The
    // returned reference lasts no longer than this object, and its contents change with the next
    // call.
    if (!cachedText)
        cachedText = std::make_unique<std::string>();
    *cachedText = floatToString(x) + "," + floatToString(y) + "," + floatToString(z);
    return *cachedText;
}

void Vector::fromString(const std::string& text)
{
    const char* pieces[3];
    const int count = commaFieldStarts(text.c_str(), pieces, 3);
    if (count >= 3) {
        setXYZ(static_cast<float>(std::atof(pieces[0])), static_cast<float>(std::atof(pieces[1])),
               static_cast<float>(std::atof(pieces[2])));
    } else if (count == 2) {
        x = static_cast<float>(std::atof(pieces[0]));
        y = static_cast<float>(std::atof(pieces[1]));
    }
}

void Vector::set(const Vector& other)
{
    setXYZ(other.x, other.y, other.z);
}

void Vector::setXY(float nx, float ny)
{
    x = nx;
    y = ny;
    z = 0;
}

void Vector::setXYZ(float nx, float ny, float nz)
{
    x = nx;
    y = ny;
    z = nz;
}

bool Vector::equals(const Vector& o) const
{
    // A NaN in x, y or z makes a vector unequal even to itself.
    return x == o.x && y == o.y && z == o.z;
}

bool Vector::isZero() const
{
    return x == 0 && y == 0 && z == 0;
}

float Vector::normalise()
{
    // For (3, 4, 0) with w = 0 the length is 5 and the result (0.6, 0.8, 0). A non-zero w leaves
    // the x, y, z part shorter than 1.
    float length = squareRoot(x * x + y * y + z * z + w * w);
    // Dividing by zero would turn every component into not-a-number.
    if (length == 0)
        return 0;
    x /= length;
    y /= length;
    z /= length;
    w /= length;
    return length;
}

float distance2D(const Vector& a, const Vector& b)
{
    return squareRoot(distanceSquared2D(a, b));
}

float distanceSquared2D(const Vector& a, const Vector& b)
{
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

float squareRoot(float value)
{
    return static_cast<float>(std::sqrt(static_cast<double>(value)));
}
