#include "objects/enemies/Turret.h"

#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "presentation/render/IRenderer.h"

Turret::Turret() : Emplacement("turret")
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
    const float now = gameTime();
    const PlayerSighting look = lookForPlayer(false, kReach);
    if (!look.seen) {
        clearTarget();
        return;
    }
    setTarget(look.player);
    // A player right on top of the turret gives no direction to aim or shoot along.
    if (look.distance <= 0.0f)
        return;
    aimDirection = look.direction;
    if (now - targetSince > kGraceMs)
        chaingun.fire(this, pos, look.direction, now);
}

void Turret::setTarget(GameBody* newTarget)
{
    showImage(kSightedImage);
    EnemyBase::setTarget(newTarget);
}

void Turret::clearTarget()
{
    showImage(kImage);
    EnemyBase::clearTarget();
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
    const Vector start = renderpos + aim * 6.0f;
    const Vector end = start + aim * 32.0f;
    renderer->drawBeam(start, end, renderpos.z + 0.1f, 2.0f, true, renderpos.x > end.x);
    restoreDrawState(renderer);
}
