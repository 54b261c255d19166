#include "objects/ExplodingBarrel.h"

#include "core/util/Random.h"
#include "gameplay/CombatHelpers.h"
#include "objects/LevelObjectValues.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"

namespace {
const int kExplosionSound = 0;

Vector raisedBy(const Vector& at, float dz)
{
    return Vector(at.x, at.y, at.z + dz);
}

float unitDraw()
{
    return static_cast<float>(randomInt15()) / 32768.0f;
}
} // namespace

ExplodingBarrel::ExplodingBarrel() : exploded(false)
{
    type = "explodingbarrel";
    health = 2;
    // A barrel with lives to spare comes back as fragile as it started.
    initialhealth = 2;
    takedamage = true;
    thinks = true;
    bHasGlow = false;
    glowSteps = 0;
}

ExplodingBarrel::ExplodingBarrel(const std::string& typeName) : ExplodingBarrel()
{
    type = typeName;
}

ExplodingBarrel::~ExplodingBarrel() = default;

Body* ExplodingBarrel::newInstance() const
{
    return new ExplodingBarrel();
}

void ExplodingBarrel::die()
{
    // A barrel already on its way out (or in limbo) is not blown up again by the next blast.
    if (!exploded && !dying && !inlimbo)
        explode();
    GameBody::die();
}

void ExplodingBarrel::spawnDeathEffects() {}

void ExplodingBarrel::explode()
{
    // First, so that a blast reaching back here through a neighbour finds it spent.
    exploded = true;
    radiusDamage(pos, this, kBarrelBlastRadius, kBarrelBlastForce, kBarrelBlastDamage, DamageType::explosion);

    startParticleSystemAt("explosionshock", raisedBy(pos, 0.1f));
    burstEffectAt("explosionfire", pos);
    burstEffectAt("explosionspark", pos);
    for (int i = 0; i < kBarrelSparks; ++i) {
        float dx = 0.0f, dy = 0.0f;
        randomDirection(&dx, &dy);
        const float a = kBarrelBlastRadius * unitDraw();
        const float u2 = unitDraw();
        const float b = a < 16.0f ? 32.0f + 26.0f * u2 : 16.0f + 42.0f * u2;
        const Vector direction(dx, dy, 0.0f);
        const Vector inner = raisedBy(pos + direction * a, 0.2f);
        const Vector outer = raisedBy(pos + direction * b, 0.2f);
        if (ParticleSystem* spark = particleManager.createSystem("tracer")) {
            spark->setEndpoints(inner, outer);
            spark->emitInitialBurst();
            spark->onEmpty();
        }
    }
    playLevelSound(kExplosionSound, pos);
}
