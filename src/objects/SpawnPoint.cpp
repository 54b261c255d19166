/*
 * Marks a place in the level and can show a particle burst there. The level parameters decide
 * whether it carries the start flag; nothing here moves or creates the player.
 */
#include "objects/SpawnPoint.h"

#include "core/util/StringUtil.h"
#include "objects/LevelObjectValues.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"

namespace {
const int spawnPointKind = 4;
}

SpawnPoint::SpawnPoint() : startpoint(false)
{
    type = "spawnpoint";
    bodyKind = spawnPointKind;
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

SpawnPoint::SpawnPoint(const std::string& typeName) : SpawnPoint()
{
    type = typeName;
}

SpawnPoint::~SpawnPoint() = default;

Body* SpawnPoint::newInstance() const
{
    return new SpawnPoint();
}

void SpawnPoint::init()
{
    GameBody::init();
    reportTargetsNeverFired(this);
}

void SpawnPoint::setParams(const std::map<std::string, std::string>& params)
{
    GameBody::setParams(params);
    // The key matches in any letter case but the value does not: "StartPoint" is accepted, while a
    // value of "True" leaves the flag false.
    for (const auto& param : params) {
        if (compareNoCase(param.first, "startpoint") == 0)
            startpoint = parseBool(param.second.c_str());
    }
}

void SpawnPoint::playSpawnEffect()
{
    ParticleSystem* effect = particleManager.createSystem("itemrespawn2");
    if (!effect)
        return;
    const Vector at(pos.x, pos.y, pos.z + 0.2f);
    // Both ends are the same point, so the effect has no length and bursts on the spot.
    effect->setEndpoints(at, at);
    effect->emitInitialBurst();
}
