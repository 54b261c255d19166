/*
 * Runs a fixed lightning gun that watches for the player, with a pulsing red ring drawn around it.
 * A think that is neither in limbo nor dying advances the ring and hands the gun to watchAndFire,
 * which calls back into clearTarget when the player is out of sight. Losing the target, dying and
 * destruction all call unfire, since the lightning would otherwise loop on.
 */
#include "objects/enemies/ElectroTower.h"

#include "gameplay/GameplaySingleton.h"
#include "presentation/render/IRenderer.h"

ElectroTower::ElectroTower() : Emplacement("electrotower", kImage, kSightedImage)
{
    thinkInterval = 50.0f;
    lightning.delay = 100.0f;
    lightning.knockback = 0.25f;
    lightning.damage = 500;
    lightning.range = FireableWeapon::kDefaultRange;
    lightning.spread = FireableWeapon::kDefaultSpread;
    lightning.enemyWeapon = true;
    pulse.min = 100.0f;
    pulse.max = 255.0f;
    pulse.current = 180.0f;
    pulse.rising = true;
    pulse.speed = 512.0f;
}

ElectroTower::ElectroTower(const std::string& typeName) : ElectroTower()
{
    type = typeName;
}

ElectroTower::~ElectroTower()
{
    lightning.unfire(gameTime());
}

Body* ElectroTower::newInstance() const
{
    return new ElectroTower();
}

void ElectroTower::think(float dt)
{
    GameBody::think(dt);
    if (inlimbo || dying)
        return;
    const BasicTimer& clock = GameplaySingleton::instance()->clock;
    // The division turns milliseconds into seconds: a clock step of 50 advances the pulse by 0.05.
    pulse.update((clock.now - clock.last) / 1000.0f);
    watchAndFire(lightning, kReach, kGraceMs);
}

void ElectroTower::clearTarget()
{
    lightning.unfire(gameTime());
    Emplacement::clearTarget();
}

void ElectroTower::spawnDeathEffects()
{
    // Every death ends the loop; the explosion only shows for a tower that shows damage.
    lightning.unfire(gameTime());
    explode(*this);
}

int ElectroTower::pulseAlpha() const
{
    // Clamping comes before the caller narrows the value to a byte: 260 becomes 255 here, where
    // the cast alone would wrap it to 4.
    const float alpha = pulse.current < pulse.min ? pulse.min : (pulse.current > pulse.max ? pulse.max : pulse.current);
    return static_cast<int>(alpha);
}

void ElectroTower::drawOverlay(IRenderer* renderer)
{
    if (!renderer)
        return;
    renderer->enableBlend(true);
    renderer->blendAdditive();
    renderer->enableTexturing(true);
    renderer->colour4ub(255, 0, 0, static_cast<unsigned char>(pulseAlpha()));
    renderer->bindTextureNoClamp("data/particles/magneticpulse.png");
    // Effects are raised in z to come in front of bodies, so taking 0.3 off puts the ring behind
    // the tower.
    renderer->drawCentredQuad(renderpos.x, renderpos.y, renderpos.z - 0.3f, kReach, kReach, true);
    restoreDrawState(renderer);
}
