/*
 * An undrawn, unthinking solid whose body kind Door::canCollideWith tests, so that doors pass
 * through it.
 */
#include "objects/Clip.h"

Clip::Clip()
{
    type = "clip";
    thinks = false;
    visible = false;
    solid = true;
    textured = false;
    bodyKind = kClipBodyKind;
    showdamage = false;
}

Clip::Clip(const std::string& typeName) : Clip()
{
    type = typeName;
}

Clip::~Clip() = default;

Body* Clip::newInstance() const
{
    return new Clip();
}
