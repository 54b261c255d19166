/*
 * Holds a colour as public floats with virtual accessors and text conversions on top. Code that
 * writes a field directly bypasses any overridden setter.
 */
#pragma once
#include <string>

// Four channels on the scale 0..255, never clamped.
class RGBAColour {
public:
    // Every channel starts at 0, alpha included.
    RGBAColour();
    RGBAColour(float r, float g, float b, float a);
    virtual ~RGBAColour();

    virtual float getR() const;
    virtual float getG() const;
    virtual float getB() const;
    virtual float getA() const;
    // 127.5 gives "127.5" and 255 gives "255", without trailing zeros.
    virtual std::string getRString() const;
    virtual std::string getGString() const;
    virtual std::string getBString() const;
    virtual std::string getAString() const;
    // "r,g,b,a"
    virtual std::string toString() const;
    // Exactly four pieces set the colour; any other count changes nothing.
    virtual void fromString(const std::string& text);
    // Alpha unchanged.
    virtual void setRGB(float r, float g, float b);
    virtual void setRGBA(float r, float g, float b, float a);
    // Copies alpha too, unlike setRGB.
    virtual void set(const RGBAColour& other);
    // The text setters parse and then call the matching float setter, so overriding setR also
    // covers setRText.
    virtual void setRText(const std::string& text);
    virtual void setR(float value);
    virtual void setGText(const std::string& text);
    virtual void setG(float value);
    virtual void setBText(const std::string& text);
    virtual void setB(float value);
    virtual void setAText(const std::string& text);
    virtual void setA(float value);

    float r, g, b, a;
};
