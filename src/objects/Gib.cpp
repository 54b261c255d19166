#include "objects/Gib.h"

#include <cmath>
#include <cstdio>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/util/Random.h"
#include "core/util/XmlUtil.h"
#include "core/world/TouchInfo.h"
#include "gameplay/DefaultGameplay.h"
#include "gameplay/GameplaySingleton.h"
#include "presentation/sound/ISound.h"

namespace {

const float kBounceSoundGap = 250.0f;
// Slower than this vertically the gib slides rather than bounces: no sound.
const float kBounceSoundSpeed = 8.0f;
const int kBounceSoundA = 12;
const int kBounceSoundB = 13;

} // namespace

Gib::Gib() : nextbouncesound(0.0f)
{
    type = "gib";
    mass = 1.0f;
    invMass = 1.0f;
    restitution = 0.3f;
    thinks = true;
    takedamage = false;
    textured = true;
    setTexture("data/images/gib.png");
    bHasGlow = true;
    hitFlags.set(kHitFlagShotsPass);
}

Gib::Gib(const std::string& typeName) : Gib()
{
    type = typeName;
}

Gib::~Gib() = default;

Body* Gib::newInstance() const
{
    return new Gib();
}

void Gib::onTouch(TouchInfo* info)
{
    if (!info || !info->other)
        return;
    Body* other = info->other;
    // Only level geometry rings; other moving bodies do not.
    if (!other->solid || !other->visible || !other->isImmovable())
        return;
    const float now = gameTime();
    if (!(now > nextbouncesound))
        return;
    if (!(std::fabs(vel.y) > kBounceSoundSpeed))
        return;
    nextbouncesound = now + kBounceSoundGap;
    const int key = randomInt15() % 2 == 0 ? kBounceSoundA : kBounceSoundB;
    if (ISound* sound = gameplaySound())
        sound->playKeyAt(key, renderpos, 0);
}

void Gib::think(float)
{
    // Already handed over: the budget slot was given back then.
    if (cancleanup)
        return;
    const float now = gameTime();
    // A hand-edited save may put the death time any distance ahead (1e30 and the like): such a
    // gib would lie there for the rest of the level, holding its place in the budget.
    if (!(deathtime <= now + lifeMilliseconds))
        deathtime = now + lifeMilliseconds;
    if (!(deathtime < now))
        return;
    gameplayGame()->killBody(this);
    if (DefaultGameplay* rules = defaultGameplay()) {
        // Gibs restored from a save game were never counted, so the count stops at 0.
        if (rules->gibsInUse > 0)
            rules->gibsInUse -= 1;
    }
}

void Gib::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    if (!custom)
        return;
    nextbouncesound = getFloatAttribute(custom, "nextbouncesound");
    deathtime = getFloatAttribute(custom, "deathtime");
}

void Gib::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    if (!custom)
        return;
    setFloatAttribute(custom, "nextbouncesound", nextbouncesound);
    setFloatAttribute(custom, "deathtime", deathtime);
}

void Gib::spawnDeathEffects() {}
