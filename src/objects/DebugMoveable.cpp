/*
 * Takes GameBody's defaults with body kind 0 and an empty idname, adding no behaviour of its own.
 */
#include "objects/DebugMoveable.h"

DebugMoveable::DebugMoveable()
{
    type = "debugmoveable";
    bodyKind = 0;
    idname.clear();
}

DebugMoveable::DebugMoveable(const std::string& typeName) : DebugMoveable()
{
    type = typeName;
}

DebugMoveable::~DebugMoveable() = default;

Body* DebugMoveable::newInstance() const
{
    return new DebugMoveable();
}
