/*
 * Releases a row of drones ahead of the owner, sends each off in a random direction and marks the
 * spot with red particle bursts. The owner decides the number of drones through droneCount, and
 * each drone is fully set up, placed and given its time of death before it goes to the world. The
 * bursts are decoration around origin and do not depend on where the drones ended up.
 */
#include "gameplay/weapons/SwarmWeapon.h"

#include "core/app/Game.h"
#include "core/util/Random.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/SwarmMember.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemParams.h"

namespace {

const int kReleaseSound = 1;
const int kReleaseChannel = 2;
const float kDroneSize = 16.0f;
// Drones are lined up this far apart in front of the owner.
const float kDroneSpacing = 18.0f;
const float kMaxReleaseSpeed = 400.0f;
const int kBurstCount = 5;
const float kBurstSpread = 128.0f;
const float kEffectRaise = 0.1f;

// Levels 1 and 2 give 3 drones, level 5 gives 5 and any other level 4. An owner that is null or
// not a Player fails the cast and also gets 4.
int droneCount(Body* owner)
{
    Player* player = dynamic_cast<Player*>(owner);
    if (!player)
        return 4;
    switch (player->properties.swarmLevel) {
    case 1:
    case 2: return 3;
    case 5: return 5;
    default: return 4;
    }
}

// The burst definition is shared, so every swarm burst from now on is red.
void startRedBurst(const Vector& at)
{
    ParticleSystem* system = particleManager.createSystem("swarmburst");
    if (!system)
        return;
    // Coloured before emitInitialBurst, so the burst is emitted with red already in place; the
    // zero colourVel keeps that colour from drifting.
    if (ParticleSystemParams* params = system->params) {
        params->colour.r = 255;
        params->colour.g = 0;
        params->colour.b = 0;
        params->colourVel.r = 0;
        params->colourVel.g = 0;
        params->colourVel.b = 0;
    }
    system->setEndpoints(at, at);
    system->emitInitialBurst();
}

} // namespace

SwarmWeapon::SwarmWeapon()
{
    // WeaponDefinitions has no swarm group, so the definition file offers no number for this
    // delay.
    delay = 25000.0f;
}

bool SwarmWeapon::fire(Body* owner, const Vector& origin, const Vector& direction, float now)
{
    if (!isReady(now))
        return false;
    nextFireTime = now + delay;
    playWeaponSound(enemyWeapon, kReleaseSound, kReleaseChannel, origin);

    Game* game = gameplayGame();
    const float ownerRadius = owner ? owner->radius : 0.0f;
    const int count = droneCount(owner);
    for (int i = 1; i <= count; ++i) {
        // Counting from 1 keeps the first drone clear of the owner: with a radius of 20 the spots
        // asked for are 38, 56 and 74 units along direction.
        const Vector at = releaseSpot(origin, origin + direction * (ownerRadius + kDroneSpacing * static_cast<float>(i)),
                                      kDroneSize * 0.75f);
        SwarmMember* drone = new SwarmMember();
        drone->makeRectangleWhite(kDroneSize, kDroneSize);
        drone->calculateBounds();
        drone->init();
        drone->postInit();
        drone->setPosition(at);
        // Filed by its corners: they must stand where the drone is, not round the origin.
        Body::updateWorldVertices(drone);
        drone->applySwarmLevel();
        const float speed = randomFloat(0, kMaxReleaseSpeed);
        float x = 0;
        float y = 0;
        randomDirection(&x, &y);
        // The direction aimed plays no part here: drones scatter in the x-y plane, at up to 400.
        drone->vel = Vector(x * speed, y * speed, 0);
        // Turns the drone's lifetime into an absolute game time, counted from its release.
        drone->swarmDeathTime = drone->lifetime + gameTime();
        game->spawnBody(drone);
    }

    startRedBurst(Vector(origin.x, origin.y, origin.z + kEffectRaise));
    // Starts at 1 because the burst at origin is the first of the five; the other four land up to
    // 128 units away.
    for (int i = 1; i < kBurstCount; ++i) {
        const float r = randomFloat(0, kBurstSpread);
        float x = 0;
        float y = 0;
        randomDirection(&x, &y);
        startRedBurst(Vector(origin.x + x * r, origin.y + y * r, origin.z + kEffectRaise));
    }
    return true;
}
