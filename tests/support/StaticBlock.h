#pragma once
#include <string>

#include "core/world/Body.h"
#include "core/world/BodyGeometry.h"

// An immovable box of level ground from its lower left corner and size, ready to be filed.
inline Body* makeStaticBlock(float xmin, float ymin, float w, float h, const std::string& idname = "ground")
{
    Body* block = new Body();
    block->idname = idname;
    block->addVertex(xmin, ymin, 0);
    block->addVertex(xmin + w, ymin, 0);
    block->addVertex(xmin + w, ymin + h, 0);
    block->addVertex(xmin, ymin + h, 0);
    block->setPosition(Body::computeCentroid(block));
    Body::makeLocalVertices(block);
    block->setLevelMass(0.0f);
    block->calculateBounds();
    return block;
}
