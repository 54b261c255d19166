#pragma once
#include <string>

class TexCoord {
public:
    TexCoord();
    TexCoord(float u, float v);
    virtual ~TexCoord();

    // "u,v"
    virtual std::string toString() const;
    // Exactly two pieces set u and v; any other count changes nothing.
    virtual void fromString(const std::string& text);

    float u, v;
};
