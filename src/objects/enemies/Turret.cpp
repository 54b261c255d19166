/*
 * Configures a fixed chaingun whose think passes the weapon, reach and grace time to the base
 * class's watchAndFire(), and draws a red additive beam along aimDirection.
 */
#include "objects/enemies/Turret.h"

#include "presentation/render/IRenderer.h"

Turret::Turret() : Emplacement("turret", kImage, kSightedImage)
{
    thinkInterval = 50.0f;
    chaingun.delay = 500.0f;
    chaingun.knockback = 20.0f;
    chaingun.damage = 24;
    chaingun.range = FireableWeapon::kDefaultRange;
    chaingun.spread = FireableWeapon::kDefaultSpread;
    chaingun.enemyWeapon = true;
}

Turret::Turret(const std::string& typeName) : Turret()
{
    type = typeName;
}

Turret::~Turret() = default;

Body* Turret::newInstance() const
{
    return new Turret();
}

void Turret::think(float dt)
{
    GameBody::think(dt);
    if (inlimbo)
        return;
    watchAndFire(chaingun, kReach, kGraceMs);
}

void Turret::drawOverlay(IRenderer* renderer)
{
    if (!renderer)
        return;
    renderer->enableBlend(true);
    renderer->blendAdditive();
    renderer->enableTexturing(true);
    renderer->colour4ub(255, 0, 0, 255);
    renderer->bindTexture("data/particles/laserbeam.tga", true);
    Vector aim = aimDirection;
    aim.w = 0.0f;
    // For a unit aim the beam starts 6 units from the centre and is 32 long, so it ends 38 units
    // out.
    const Vector start = renderpos + aim * 6.0f;
    const Vector end = start + aim * 32.0f;
    // The 0.1 keeps the beam off the turret's own z, and the last argument is true when the beam
    // points towards smaller x.
    renderer->drawBeam(start, end, renderpos.z + 0.1f, 2.0f, true, renderpos.x > end.x);
    restoreDrawState(renderer);
}
