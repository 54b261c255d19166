#pragma once
#include <vector>

#include "core/util/RGBAColour.h"
#include "core/util/Vertex.h"

// Up to four owned corners plus owned colours (sky quads keep one colour change per corner).
class Quad {
public:
    static const int maxCorners = 4;

    Quad();
    virtual ~Quad();
    Quad(const Quad&) = delete;
    Quad& operator=(const Quad&) = delete;

    virtual void addVertexUV(float x, float y, float z, float r, float g, float b, float a, float u, float v);
    virtual void addVertex(float x, float y, float z, float r, float g, float b, float a);
    // Takes ownership and returns true while there are fewer than four corners;
    // a refused corner stays with the caller.
    virtual bool addVertexPtr(Vertex* vertex);
    // An index that names no corner is ignored.
    virtual void setVertexUV(int index, float x, float y, float z, float r, float g, float b, float a, float u, float v);
    virtual void setVertex(int index, float x, float y, float z, float r, float g, float b, float a);
    virtual void addColour(float r, float g, float b, float a);

    std::vector<Vertex*> vertices;
    std::vector<RGBAColour*> colours;
};
