/*
 * Carries a bolt from launch to impact. A touch that counts leads to the base's explode(), which
 * deals the damage and calls back into explosionEffects here for the look and sound. The trail
 * takes its drift from constantvelocity, so that must be set before attachTrails runs.
 */
#include "gameplay/weapons/PlasmaPistolProjectile.h"

#include "core/world/TouchInfo.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/weapons/RocketProjectile.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/sound/ISound.h"

namespace {

const int kBodyKindBolt = 8;
const int kHitSound = 35;
const float kTrailStopSeconds = 0.01f;

} // namespace

PlasmaPistolProjectile::PlasmaPistolProjectile()
{
    type = "plasmapistolprojectile";
    bodyKind = kBodyKindBolt;
    speed = 300.0f;
    explosionDamage = 4.0f;
    explosionRadius = 8.0f;
    explosionForce = 0.0f;
    damageType = DamageType::plasma;
}

PlasmaPistolProjectile::PlasmaPistolProjectile(const std::string& typeName) : PlasmaPistolProjectile()
{
    // Runs after the delegated constructor, which would otherwise overwrite the name.
    type = typeName;
}

PlasmaPistolProjectile::~PlasmaPistolProjectile() = default;

Body* PlasmaPistolProjectile::newInstance() const
{
    // A fresh bolt with default numbers, not a copy of this one.
    return new PlasmaPistolProjectile();
}

void PlasmaPistolProjectile::onTouch(TouchInfo* info)
{
    // The exploded test keeps a second touch from dealing the blast again.
    if (exploded || !info || !strikesProjectile(info->other, owner))
        return;
    // The bolt moves by its constant velocity; its physics velocity says nothing.
    Vector u = constantvelocity;
    u.w = 0.0f;
    u.normalise();
    // Moves the blast centre back from what was struck: a bolt flying along +x explodes 2 units
    // before its position.
    explode(pos + Vector(-u.x, -u.y, u.z) * 2.0f, info->other);
}

void PlasmaPistolProjectile::explosionEffects(const Vector& at)
{
    const Vector hit(at.x, at.y, at.z + 0.2f);
    startParticleSystemAt("plasmahit", hit, hit);
    if (ISound* sound = gameplaySound())
        sound->playKeyAt(kHitSound, at, 0);
}

void PlasmaPistolProjectile::syncState()
{
    // Invisible itself, a bolt loaded without its particles would strike unseen.
    if (!exploded && particleSystems.empty())
        attachTrails();
}

void PlasmaPistolProjectile::attachTrails()
{
    attachTrail(this, "plasmabullet", kTrailStopSeconds);
    // The definition is shared: every plasma bullet from now on drifts this way.
    if (!particleSystems.empty()) {
        ParticleSystem* trail = particleSystems.back();
        if (trail && trail->params)
            trail->params->vel = constantvelocity;
    }
}
