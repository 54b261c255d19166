/*
 * Lays eggs by filling in the spawnOffspring step of SpawningEnemy. Each egg is sized, adopted and
 * given its level before it is placed, and where it lands depends on the player: thrown at him
 * when seen, rolled out at random when he is out of range or not to be targeted.
 */
#include "objects/enemies/EggLayer.h"

#include <algorithm>

#include "core/util/Random.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "objects/enemies/Egg.h"

namespace {

const char* const kImage = "data/images/egglayerenemy1.png";
const float kEggSize = 16.0f;
// Half the diagonal of an egg, and a unit to spare.
const float kEggClearance = 12.5f;

} // namespace

EggLayer::EggLayer() : SpawningEnemy("egglayer", 2500.0f)
{
    maxalive = 3;
    alwaysActive = true;
    setTexture(kImage);
}

EggLayer::EggLayer(const std::string& typeName) : EggLayer()
{
    type = typeName;
}

EggLayer::~EggLayer() = default;

Body* EggLayer::newInstance() const
{
    return new EggLayer();
}

void EggLayer::spawnOffspring(float now)
{
    Egg* egg = new Egg();
    egg->makeRectangleWhite(kEggSize, kEggSize);
    adopt(egg, now);
    applySpawnLevel(egg);

    Vector offset;
    Vector throwVelocity;
    const PlayerSighting look = lookForPlayer(true, kThrowRange);
    const bool targetable = look.player && !look.player->notarget && look.distance < kThrowRange;
    // A player in range but hidden gets neither a throw nor a random roll: both vectors stay as
    // constructed.
    if (targetable) {
        if (look.seen) {
            // Out of the layer on the side of the player, never past him.
            const float clearance = std::min(std::max(radius, kSize * 0.5f) + kEggClearance, look.distance * 0.5f);
            offset = look.direction * clearance;
            throwVelocity = look.direction * kThrowSpeed;
        }
    } else {
        float dx = 0.0f, dy = 0.0f;
        randomDirection(&dx, &dy);
        offset = Vector(dx, dy, 0.0f) * kDropOffset;
    }
    const Vector at = pos + offset;
    placeInWorld(egg, at);
    egg->vel = throwVelocity;
    spawnEffects(at);
}

void EggLayer::setLevel(int newLevel)
{
    level = newLevel;
    if (newLevel == 1)
        setTexture(kImage);
}

void EggLayer::setLevelStats(int newLevel)
{
    if (newLevel == 1)
        health = 250;
}
