#pragma once
#include <string>

// A point or direction. `w` joins the arithmetic but never comparisons, text or set().
class Vector {
public:
    Vector();
    Vector(float x, float y, float z);
    Vector(const Vector& other);
    explicit Vector(const std::string& text);
    virtual ~Vector();

    Vector& operator=(const Vector& other);

    // "x,y,z" written into the cached text.
    virtual const std::string& toString() const;
    // Three or more pieces set x, y, z; exactly two set x, y and keep z; fewer change nothing.
    virtual void fromString(const std::string& text);
    virtual void set(const Vector& other);
    // z becomes 0.
    virtual void setXY(float x, float y);
    virtual void setXYZ(float x, float y, float z);
    // Exact comparison of x, y, z.
    virtual bool equals(const Vector& other) const;
    virtual bool isZero() const;

    Vector operator+(const Vector& o) const;
    Vector operator-(const Vector& o) const;
    Vector operator+=(const Vector& o);
    Vector operator-=(const Vector& o);
    Vector operator*=(float s);
    Vector operator*(float s) const;
    // x, y, z divided; w of the result is 0.
    Vector operator/(float s) const;
    Vector multiply(const Vector& o);
    Vector negate() const;
    Vector cross(const Vector& o) const;
    // x, y, z only.
    float dot(const Vector& o) const;
    // Length over all four components. A zero vector stays zero and gives 0.
    float normalise();

    float x, y, z, w;

private:
    mutable std::string cachedText;
};

float distance2D(const Vector& a, const Vector& b);
float distanceSquared2D(const Vector& a, const Vector& b);
float squareRoot(float value);
