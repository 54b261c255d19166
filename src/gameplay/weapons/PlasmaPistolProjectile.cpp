#include "gameplay/weapons/PlasmaPistolProjectile.h"

#include "core/world/TouchInfo.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/weapons/RocketProjectile.h"
#include "presentation/sound/ISound.h"

namespace {

const int kBodyKindBolt = 8;
const int kHitSound = 35;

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
    type = typeName;
}

PlasmaPistolProjectile::~PlasmaPistolProjectile() = default;

Body* PlasmaPistolProjectile::newInstance() const
{
    return new PlasmaPistolProjectile();
}

void PlasmaPistolProjectile::onTouch(TouchInfo* info)
{
    if (exploded || !info || !strikesProjectile(info->other, owner))
        return;
    // The bolt moves by its constant velocity; its physics velocity says nothing.
    Vector u = constantvelocity;
    u.w = 0.0f;
    u.normalise();
    explode(pos + Vector(-u.x, -u.y, u.z) * 2.0f, info->other);
}

void PlasmaPistolProjectile::explosionEffects(const Vector& at)
{
    const Vector hit(at.x, at.y, at.z + 0.2f);
    startParticleSystemAt("plasmahit", hit, hit);
    if (ISound* sound = gameplaySound())
        sound->playKeyAt(kHitSound, at, 0);
}
