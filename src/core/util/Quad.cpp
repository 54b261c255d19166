/*
 * Builds and edits a polygon whose corners and colours are heap objects it owns. Both
 * corner-adding methods allocate first and then hand the corner to addVertexPtr, which enforces
 * the limit; the set methods rewrite corners already stored.
 */
#include "core/util/Quad.h"

Quad::Quad() = default;

Quad::~Quad()
{
    for (Vertex* v : vertices)
        delete v;
    for (RGBAColour* c : colours)
        delete c;
}

void Quad::addVertexUV(float x, float y, float z, float r, float g, float b, float a, float u, float v)
{
    Vertex* vertex = new Vertex(x, y, z, r, g, b, a, u, v);
    // A refused corner is still ours, so it must be freed here or it would leak.
    if (!addVertexPtr(vertex))
        delete vertex;
}

void Quad::addVertex(float x, float y, float z, float r, float g, float b, float a)
{
    Vertex* vertex = new Vertex(x, y, z, r, g, b, a);
    if (!addVertexPtr(vertex))
        delete vertex;
}

bool Quad::addVertexPtr(Vertex* vertex)
{
    if (vertex == nullptr || static_cast<int>(vertices.size()) >= maxCorners)
        return false;
    vertices.push_back(vertex);
    return true;
}

void Quad::setVertexUV(int index, float x, float y, float z, float r, float g, float b, float a, float u, float v)
{
    // With three corners stored, 0 to 2 pass and 3 is ignored: setting never adds a corner.
    if (index < 0 || index >= static_cast<int>(vertices.size()))
        return;
    Vertex* vertex = vertices[index];
    vertex->setXYZ(x, y, z);
    vertex->r = r;
    vertex->g = g;
    vertex->b = b;
    vertex->a = a;
    vertex->u = u;
    vertex->v = v;
}

// Leaves the corner's u and v as they were.
void Quad::setVertex(int index, float x, float y, float z, float r, float g, float b, float a)
{
    if (index < 0 || index >= static_cast<int>(vertices.size()))
        return;
    Vertex* vertex = vertices[index];
    vertex->setXYZ(x, y, z);
    vertex->r = r;
    vertex->g = g;
    vertex->b = b;
    vertex->a = a;
}

// Colours have no upper limit, unlike corners.
void Quad::addColour(float r, float g, float b, float a)
{
    colours.push_back(new RGBAColour(r, g, b, a));
}
