/*
 * The constructor turns off visibility, solidity and thinking, which leaves a body whose position
 * is its use; init adds only the report about targets it would never fire.
 */
#include "objects/NamedPoint.h"

#include "objects/LevelObjectValues.h"

NamedPoint::NamedPoint()
{
    type = "namedpoint";
    visible = false;
    solid = false;
    thinks = false;
    textured = false;
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

NamedPoint::NamedPoint(const std::string& typeName) : NamedPoint()
{
    type = typeName;
}

NamedPoint::~NamedPoint() = default;

Body* NamedPoint::newInstance() const
{
    return new NamedPoint();
}

void NamedPoint::init()
{
    GameBody::init();
    reportTargetsNeverFired(this);
}
