#pragma once
#include <memory>
#include <string>

// A point or direction. `w` joins the arithmetic but never comparisons, text or set().
class Vector {
public:
    Vector() : x(0), y(0), z(0), w(0) {}
    Vector(float x, float y, float z) : x(x), y(y), z(z), w(0) {}
    // The copy starts with no text of its own.
    Vector(const Vector& other) : x(other.x), y(other.y), z(other.z), w(other.w) {}
    explicit Vector(const std::string& text);
    virtual ~Vector() = default;

    Vector& operator=(const Vector& other)
    {
        x = other.x;
        y = other.y;
        z = other.z;
        w = other.w;
        if (other.cachedText || cachedText)
            copyText(other);
        return *this;
    }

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

    Vector operator+(const Vector& o) const { return make4(x + o.x, y + o.y, z + o.z, w + o.w); }
    Vector operator-(const Vector& o) const { return make4(x - o.x, y - o.y, z - o.z, w - o.w); }
    Vector operator+=(const Vector& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return make4(x, y, z, w);
    }
    Vector operator-=(const Vector& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return make4(x, y, z, w);
    }
    Vector operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return make4(x, y, z, w);
    }
    Vector operator*(float s) const { return make4(x * s, y * s, z * s, w * s); }
    // x, y, z divided; w of the result is 0.
    Vector operator/(float s) const { return Vector(x / s, y / s, z / s); }
    Vector multiply(const Vector& o)
    {
        x *= o.x;
        y *= o.y;
        z *= o.z;
        w *= o.w;
        return make4(x, y, z, w);
    }
    Vector negate() const { return Vector(-x, -y, -z); }
    Vector cross(const Vector& o) const { return Vector(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x); }
    // x, y, z only.
    float dot(const Vector& o) const { return x * o.x + y * o.y + z * o.z; }
    // Length over all four components. A zero vector stays zero and gives 0.
    float normalise();

    float x, y, z, w;

private:
    static Vector make4(float x, float y, float z, float w)
    {
        Vector v(x, y, z);
        v.w = w;
        return v;
    }
    void copyText(const Vector& other);

    // Made on the first toString only: most vectors are temporaries that never need text.
    mutable std::unique_ptr<std::string> cachedText;
};

float distance2D(const Vector& a, const Vector& b);
float distanceSquared2D(const Vector& a, const Vector& b);
float squareRoot(float value);
