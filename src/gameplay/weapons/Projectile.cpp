#include "gameplay/weapons/Projectile.h"

#include <cstdio>
#include <limits>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/util/Bounds.h"
#include "core/util/Random.h"
#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/GameplaySingleton.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/sound/ISound.h"

namespace {

const int kBodyKindProjectile = 7;
const int kBodyKindPlayer = 1;
const int kExplosionSound = 0;
const int kTracerCount = 8;
// What a saved blast may hold: the ranges of the weapon definition file.
const float kMaxBlastValue = 10000.0f;

// A saved number held to lo..hi; a missing one leaves the field as it is.
void readBounded(const TiXmlElement* element, const char* name, float lo, float hi, float& field)
{
    if (element->Attribute(name))
        field = clampFloat(finiteFloat(getFloatAttribute(element, name)), lo, hi);
}

Vector raised(const Vector& at, float dz)
{
    return Vector(at.x, at.y, at.z + dz);
}

} // namespace

Projectile::Projectile()
    : speed(400.0f),
      explosionDamage(10.0f),
      explosionRadius(64.0f),
      explosionForce(0.0f),
      lifetime(0.0f),
      explodeTime(0.0f),
      exploded(false),
      damageType(0),
      noFlash(false)
{
    type = "projectile";
    mass = 10.0f;
    invMass = 0.1f;
    thinks = true;
    bodyKind = kBodyKindProjectile;
    showdamage = false;
    owner = nullptr;
}

Projectile::Projectile(const std::string& typeName) : Projectile()
{
    type = typeName;
}

Projectile::~Projectile() = default;

Body* Projectile::newInstance() const
{
    return new Projectile();
}

void Projectile::think(float)
{
    // A shot that has flown out of the level's tree can hit nothing again; a miss into open
    // sky would otherwise fly on, with its trails, for the rest of the level.
    if (!exploded && !quadTreeNode && gameplayGame()) {
        solid = false;
        exploded = true;
        die();
    }
}

void Projectile::setParams(const std::map<std::string, std::string>&)
{
}

void Projectile::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    if (!custom)
        return;
    readBounded(custom, "explosiondamage", 0.0f, kMaxBlastValue, explosionDamage);
    readBounded(custom, "explosionradius", 0.0f, kMaxBlastValue, explosionRadius);
    readBounded(custom, "explosionforce", -kMaxBlastValue, kMaxBlastValue, explosionForce);
    readBounded(custom, "lifetime", 0.0f, kMaxFuseMs, lifetime);
    // Read before the saved clock is back: the grenade's think holds the fuse to its longest.
    readBounded(custom, "explodetime", 0.0f, std::numeric_limits<float>::max(), explodeTime);
    if (custom->Attribute("noflash"))
        noFlash = parseBool(custom->Attribute("noflash"));
}

void Projectile::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    if (!custom)
        return;
    setFloatAttribute(custom, "explosiondamage", explosionDamage);
    setFloatAttribute(custom, "explosionradius", explosionRadius);
    setFloatAttribute(custom, "explosionforce", explosionForce);
    setFloatAttribute(custom, "lifetime", lifetime);
    setFloatAttribute(custom, "explodetime", explodeTime);
    setBoolAttribute(custom, "noflash", noFlash);
}

void Projectile::explode(const Vector& at, Body*)
{
    int damage = boundedFloatToInt(explosionDamage);
    // The owner's damage factor counts as it is now, not as it was at launch.
    if (owner)
        damage = owner->scaleOutgoingDamage(damage);
    radiusDamage(at, owner, explosionRadius, explosionForce, damage, damageType);
    explosionEffects(at);
    solid = false;
    exploded = true;
    die();
}

void Projectile::explosionEffects(const Vector& at)
{
    const Vector shock = raised(at, 0.1f);
    const Vector fire = raised(at, 0.2f);
    startParticleSystemAt("explosionshock", shock, shock);
    startParticleSystemAt("explosionfire", fire, fire);
    startParticleSystemAt("explosionspark", fire, fire);
    for (int i = 0; i < kTracerCount; ++i) {
        float x = 0.0f;
        float y = 0.0f;
        randomDirection(&x, &y);
        const Vector dir(x, y, 0.0f);
        const float r = randomFloat(0.0f, 32.0f);
        const Vector a = at + dir * r;
        // Streaks that start near the centre are the long ones.
        const float l = r < 16.0f ? randomFloat(32.0f, 58.0f) : randomFloat(16.0f, 58.0f);
        const Vector b = a + dir * l;
        if (ParticleSystem* tracer = startParticleSystemAt("tracer", raised(a, 0.2f), raised(b, 0.2f)))
            tracer->onEmpty();
    }
    if (ISound* sound = gameplaySound())
        sound->playKeyAt(kExplosionSound, at, 0);
    if (!noFlash)
        flashExplosionOverlay();
}

bool projectileCollidesWithNonPlayer(Body* other)
{
    return !other || other->bodyKind != kBodyKindPlayer;
}

float lastTickSeconds()
{
    const BasicTimer& clock = GameplaySingleton::instance()->clock;
    return (clock.now - clock.last) / 1000.0f;
}

void attachTrail(Body* projectile, const std::string& id, float stopDelay)
{
    const Vector at = raised(projectile->pos, 0.2f);
    ParticleSystem* trail = startParticleSystemAt(id, at, at);
    if (!trail)
        return;
    trail->stopDelay = stopDelay;
    trail->cullable = false;
    projectile->attachParticleSystem(trail);
}

void spawnProjectile(Projectile* projectile, Body* owner)
{
    // An owner that is no GameBody gives no link: the blast then has no source.
    if (GameBody* gameOwner = dynamic_cast<GameBody*>(owner))
        projectile->setOwner(gameOwner);
    Game* game = gameplayGame();
    if (!game) {
        // Nowhere to fly: nothing may keep it.
        delete projectile;
        return;
    }
    game->spawnBody(projectile);
}
