#include "objects/MegaHealth.h"

#include <algorithm>

#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"

namespace {
const int kSoundMegaHealth = 29;
const float kEffectRaise = 0.2f;
// The sparkles fade out over this long once the pickup is taken.
const float kEffectStopSeconds = 10.0f;
} // namespace

MegaHealth::MegaHealth() : effect(nullptr)
{
    type = "megahealth";
    bHasGlow = true;
}

MegaHealth::MegaHealth(const std::string& typeName) : MegaHealth()
{
    type = typeName;
}

Body* MegaHealth::newInstance() const
{
    return new MegaHealth();
}

void MegaHealth::onTouch(TouchInfo* info)
{
    // Always to full health, whatever the amount says.
    if (Player* player = touchingPlayer(info))
        amount = player->properties.maxHealth;
    Health::onTouch(info);
}

void MegaHealth::think(float dt)
{
    Health::think(dt);
    if (visible)
        return;
    if (effectAlive())
        effect->stopAfter(kEffectStopSeconds);
    effect = nullptr;
}

void MegaHealth::init()
{
    Health::init();
    startEffect();
}

void MegaHealth::respawn()
{
    Health::respawn();
    startEffect();
}

void MegaHealth::announcePickup()
{
    announcePickupWith(this, kSoundMegaHealth, "MegaHealth");
    spawnPickupText(this, "MegaHealth");
}

void MegaHealth::startEffect()
{
    effect = particleManager.createSystem("megahealth");
    if (!effect)
        return;
    effectSerial = effect->serial;
    const Vector at(pos.x, pos.y, pos.z + kEffectRaise);
    effect->setEndpoints(at, at);
    effect->emitInitialBurst();
}

bool MegaHealth::effectAlive() const
{
    // The manager may have ended and deleted the system meanwhile (a definition that runs
    // out, a level unload): only touch it while it is still in the live list as ours.
    if (!effect)
        return false;
    const auto& live = particleManager.systems;
    return std::find(live.begin(), live.end(), effect) != live.end() && effect->serial == effectSerial;
}
