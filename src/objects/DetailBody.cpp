#include "objects/DetailBody.h"

DetailBody::DetailBody()
{
    type = "detail";
    thinks = false;
    bodyKind = 0;
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
    // Scenery tiles its texture across large pieces, like plain level geometry.
    clampTexture = false;
}

DetailBody::DetailBody(const std::string& typeName) : DetailBody()
{
    type = typeName;
}

DetailBody::~DetailBody() = default;

Body* DetailBody::newInstance() const
{
    return new DetailBody();
}

void DetailBody::think(float dt)
{
    Body::think(dt);
}
