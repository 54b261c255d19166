#include "objects/ExplodingBarrel.h"

#include <deque>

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

// Barrels that a blast still going off has set off, in the order it reached them; each blows
// up once the blasts before it are done. Blown up from inside the blast, a chain through a
// field of barrels went as deep into the stack as it was long, and some ten thousand barrels
// overflowed it.
std::deque<ExplodingBarrel*>& barrelsSetOff()
{
    static std::deque<ExplodingBarrel*> waiting;
    return waiting;
}
bool blastGoingOff = false;

// Ends the chain even when a blast throws: later barrels must not wait for good.
struct ChainOfBlasts {
    ChainOfBlasts() { blastGoingOff = true; }
    ~ChainOfBlasts()
    {
        blastGoingOff = false;
        barrelsSetOff().clear();
    }
};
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
    if (exploded || dying || inlimbo) {
        GameBody::die();
        return;
    }
    if (blastGoingOff) {
        // Spent from now on, so that no later blast of the chain sets it off twice.
        exploded = true;
        barrelsSetOff().push_back(this);
        GameBody::die();
        return;
    }
    ChainOfBlasts chain;
    explode();
    GameBody::die();
    // The world removes the dead at the end of the step, so every barrel waiting is still there.
    std::deque<ExplodingBarrel*>& waiting = barrelsSetOff();
    while (!waiting.empty()) {
        ExplodingBarrel* next = waiting.front();
        waiting.pop_front();
        next->explode();
    }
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
