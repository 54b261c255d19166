/*
 * Turns a due spawn into a live object: the factory builds the configured type, and the result is
 * sized, adopted, given its level if it is an enemy, and placed near the spawner before the spawn
 * effects mark the spot. The base class decides when this runs and keeps the count and the delay,
 * and a failed creation changes neither. Since maxalive starts at 0, nothing appears until the
 * level's settings raise it.
 */
#include "objects/enemies/SpawnerGrunt.h"

#include "core/app/Game.h"
#include "core/util/Random.h"
#include "core/util/StringUtil.h"
#include "core/world/BodyFactory.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"

namespace {

const char* const kImage = "data/images/spawnerenemy1.png";
// Half the diagonal of the 16 by 16 offspring.
const float kOffspringHalfDiagonal = 11.4f;

} // namespace

SpawnerGrunt::SpawnerGrunt() : SpawningEnemy("spawnergrunt", 0.0f)
{
    health = 50;
    maxalive = 0;
    alwaysActive = false;
    setTexture(kImage);
}

SpawnerGrunt::SpawnerGrunt(const std::string& typeName) : SpawnerGrunt()
{
    type = typeName;
}

SpawnerGrunt::~SpawnerGrunt() = default;

Body* SpawnerGrunt::newInstance() const
{
    return new SpawnerGrunt();
}

void SpawnerGrunt::spawnOffspring(float now)
{
    Game* game = gameplayGame();
    BodyFactory* factory = game ? game->getBodyFactory() : nullptr;
    if (!factory || !spawnableType(this, spawnType, reportedSpawnType))
        return;
    Body* made = factory->create(spawnType);
    GameBody* child = dynamic_cast<GameBody*>(made);
    if (!child) {
        // The factory has said which name it did not know; the next think tries again.
        delete made;
        return;
    }
    child->makeRectangleWhite(16.0f, 16.0f);
    // Comes before the placing, so the owner link that canCollideWith() checks already exists when
    // the child enters the world beside its spawner.
    adopt(child, now);
    if (EnemyBase* enemy = dynamic_cast<EnemyBase*>(child))
        applySpawnLevel(enemy);
    float dx = 0.0f, dy = 0.0f;
    randomDirection(&dx, &dy);
    // Half the diagonal of the child is about 11.31, rounded up here to 11.4, so the distance
    // covers its corners.
    const Vector at = spawnSpotTowards(pos + Vector(dx, dy, 0.0f) * kSpawnDistance, kOffspringHalfDiagonal);
    placeInWorld(child, at);
    spawnEffects(at);
}

void SpawnerGrunt::setParams(const std::map<std::string, std::string>& levelParams)
{
    SpawningEnemy::setParams(levelParams);
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "spawntype") == 0)
            spawnType = entry.second;
    }
}

void SpawnerGrunt::setLevel(int newLevel)
{
    level = newLevel;
    if (newLevel == 1)
        setTexture(kImage);
}
