/*
 * Builds corners by passing the position to Vector and storing colour and texture coordinates,
 * which are 0 when not given.
 */
#include "core/util/Vertex.h"

Vertex::Vertex() : Vector(), r(0), g(0), b(0), a(0), u(0), v(0) {}

Vertex::Vertex(float x, float y, float z, float r, float g, float b, float a)
    : Vector(x, y, z), r(r), g(g), b(b), a(a), u(0), v(0)
{
}

Vertex::Vertex(float x, float y, float z, float r, float g, float b, float a, float u, float v)
    : Vector(x, y, z), r(r), g(g), b(b), a(a), u(u), v(v)
{
}

Vertex::~Vertex() = default;
