#include "gameplay/CombatHelpers.h"

#include "core/app/Game.h"
#include "core/util/RGBAColour.h"
#include "core/util/Random.h"
#include "gameplay/DefaultGameplay.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/Gib.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/SimpleFadeOverlay.h"

namespace {

// How long a gib lives, and how long its blood trail goes on after it is gone.
const float kGibLifeMilliseconds = 3000.0f;
const float kBloodTrailStopSeconds = 3.0f;
const float kEffectRaise = 0.2f;

// The red flash of a gory death.
void flashGibOverlay(Game* game)
{
    game->deleteOverlay();
    SimpleFadeOverlay* flash = new SimpleFadeOverlay();
    flash->duration = 0.5f;
    flash->colour = RGBAColour(255, 10, 20, 150);
    flash->colourVelocity = RGBAColour(0, 0, 0, -150.0f / 0.5f);
    flash->additive = true;
    flash->textured = true;
    flash->texture = "data/particles/cloud.png";
    game->overlay = flash;
}

} // namespace

ParticleSystem* startParticleSystemAt(const std::string& id, const Vector& from, const Vector& to)
{
    ParticleSystem* system = particleManager.createSystem(id);
    if (!system)
        return nullptr;
    system->setEndpoints(from, to);
    system->emitInitialBurst();
    return system;
}

ParticleSystem* startParticleSystemAt(const std::string& id, const Vector& pos)
{
    return startParticleSystemAt(id, pos, pos);
}

void spawnGibs(float minSpeed, float maxSpeed, float minSize, float maxSize, const Vector& pos)
{
    int count = randomInt15() % 4 + 2;
    DefaultGameplay* rules = defaultGameplay();
    if (!rules)
        return;
    rules->reserveGibs(count);
    // A budget already over its limit hands back a negative count: no gibs, and no flash
    // either, as with a full budget.
    if (count <= 0)
        return;
    Game* game = gameplayGame();
    const float now = gameTime();
    for (int i = 0; i < count; ++i) {
        float dx = 0.0f, dy = 0.0f;
        randomDirection(&dx, &dy);
        Gib* gib = new Gib();
        const float size = randomFloat(minSize, maxSize);
        gib->makeRectangleWhite(size, size);
        gib->setPosition(pos);
        // The corners follow the position before the bounds are taken, so the gib collides
        // where it is from its first step.
        Body::updateWorldVertices(gib);
        gib->calculateBounds();
        gib->solid = true;
        const float speed = randomFloat(minSpeed, maxSpeed);
        gib->vel = Vector(dx, dy, 0.0f) * speed;
        gib->gravitymultiplier = 1.0f;
        Vector trailAt = gib->pos;
        trailAt.z += kEffectRaise;
        if (ParticleSystem* trail = startParticleSystemAt("bloodtrail", trailAt)) {
            trail->stopDelay = kBloodTrailStopSeconds;
            trail->cullable = false;
            gib->attachParticleSystem(trail);
        }
        gib->deathtime = now + kGibLifeMilliseconds;
        game->spawnBody(gib);
    }
    flashGibOverlay(game);
}
