#pragma once
#include "core/util/Vector.h"

// A polygon corner: position with a colour (0..255) and texture coordinates.
class Vertex : public Vector {
public:
    Vertex();
    Vertex(float x, float y, float z, float r, float g, float b, float a);
    Vertex(float x, float y, float z, float r, float g, float b, float a, float u, float v);
    ~Vertex() override;

    float r, g, b, a;
    float u, v;
};
