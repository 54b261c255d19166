/*
 * Runs a short-lived chaser whose end is fixed as an absolute game time. init() sets that time for
 * a new body, while readState() takes it from the save and leaves a flag for the first active
 * think to settle. Each think then checks the deadline before it looks for the player and steers.
 */
#include "objects/enemies/Swarmer.h"

#include <tinyxml.h>

#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"
#include "objects/enemies/Sight.h"

namespace {

const BiteLevel kLevels[2] = {{10, 7, "data/images/swarmer1.png"}, {20, 15, "data/images/swarmer2.png"}};
const int kPlayerKind = 1;

} // namespace

Swarmer::Swarmer() : BitingEnemy("swarmer", 20, kLevels, 2), deathTime(0.0f)
{
    health = 10;
    dropsCash = false;
}

Swarmer::Swarmer(const std::string& typeName) : Swarmer()
{
    type = typeName;
}

Swarmer::~Swarmer() = default;

Body* Swarmer::newInstance() const
{
    return new Swarmer();
}

void Swarmer::makeRectangleWhite(float, float)
{
    EnemyBase::makeRectangleWhite(kSize, kSize);
}

void Swarmer::think(float dt)
{
    GameBody::think(dt);
    if (inlimbo)
        return;
    const float now = gameTime();
    if (restored) {
        restored = false;
        // With `now` at 50000 the cap is 57000: a saved 53000 is kept, while a saved 120000 is cut
        // to 57000.
        const float wholeLife = now + kLifetime;
        if (!savedDeathTime || deathTime > wholeLife)
            deathTime = wholeLife;
    }
    if (deathTime < now) {
        // The qualified call runs GameBody's version and skips any override below it; the return
        // keeps a dead swarmer from steering.
        GameBody::die();
        return;
    }
    const PlayerSighting look = lookForPlayer(true);
    // Acceleration equals the top speed, so a straight vertical push from rest reaches full speed
    // at once, while a sideways one gives a fifth of it.
    if (look.seen)
        steerTowards(vel, look.direction, speed, speed);
}

void Swarmer::init()
{
    BitingEnemy::init();
    if (!restored)
        deathTime = gameTime() + kLifetime;
}

void Swarmer::readState(TiXmlElement* custom)
{
    BitingEnemy::readState(custom);
    if (!custom)
        return;
    restored = true;
    savedDeathTime = custom->Attribute("lifeend") != nullptr;
    if (savedDeathTime)
        deathTime = getSavedFloat(custom, "lifeend", kLevelTimeLimit);
}

void Swarmer::writeState(TiXmlElement* custom)
{
    BitingEnemy::writeState(custom);
    if (!custom)
        return;
    setSavedFloat(custom, "lifeend", deathTime);
}

bool Swarmer::canCollideWith(Body* other)
{
    const GameBody* body = dynamic_cast<const GameBody*>(other);
    return !(body && (body->sideFlags.has(kSideEnemy) || body->bodyKind == kPlayerKind));
}
