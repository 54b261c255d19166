/*
 * Chases the player on sight and, some time after seeing him, turns into two germs of the next
 * level. think first carries out a split that has come due, then looks for the player, schedules
 * the next split and steers. split raises this germ's own level and places a new child nearby, so
 * the two share a level but each keeps its own timer. splitPending tells whether splitTime means
 * anything, and both are saved.
 */
#include "objects/enemies/Bacteria.h"

#include <tinyxml.h>

#include "core/util/XmlUtil.h"

#include "core/app/Game.h"
#include "core/util/Random.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"
#include "objects/enemies/Sight.h"

namespace {

const BiteLevel kLevels[4] = {{140, 5, "data/images/bacteria1.png"},
                              {145, 6, "data/images/bacteria2.png"},
                              {150, 8, "data/images/bacteria3.png"},
                              {160, 10, "data/images/bacteria4.png"}};
const int kSplitSound = 33;
const int kPlayerKind = 1;
const float kGermSize = 16.0f;
// The child's reach from its centre to a corner: its radius is not known before it is placed.
const float kGermHalfDiagonal = 11.4f;
const float kChildMinDistance = 16.0f;
const float kChildMaxDistance = 20.0f;

int countGerms()
{
    Game* game = gameplayGame();
    if (!game)
        return 0;
    int n = 0;
    for (Body* body : game->bodies) {
        if (!body->cancleanup && dynamic_cast<Bacteria*>(body))
            ++n;
    }
    return n;
}

} // namespace

Bacteria::Bacteria() : BitingEnemy("bacteria", 5, kLevels, 4), splitTime(0.0f), splitPending(false)
{
    health = 160;
}

Bacteria::Bacteria(const std::string& typeName) : Bacteria()
{
    type = typeName;
}

Bacteria::~Bacteria() = default;

Body* Bacteria::newInstance() const
{
    return new Bacteria();
}

void Bacteria::think(float dt)
{
    GameBody::think(dt);
    if (inlimbo)
        return;
    const float now = gameTime();
    // Checked before the look, so a scheduled split comes even with the player out of sight. Seen
    // at 1000, the germ splits at the first think after 4000. The flag is cleared first and stays
    // cleared if split refuses for lack of room; another sighting must then start a new wait.
    if (level < kTopLevel && splitPending && splitTime < now) {
        splitPending = false;
        split();
    }
    const PlayerSighting look = lookForPlayer(true);
    if (!look.seen)
        return;
    if (level < kTopLevel && !splitPending) {
        splitPending = true;
        splitTime = now + kSplitDelay;
    }
    steerTowards(vel, look.direction, speed, speed);
}

bool Bacteria::canCollideWith(Body* other)
{
    const GameBody* body = dynamic_cast<const GameBody*>(other);
    return !(body && body->bodyKind == kPlayerKind);
}

int Bacteria::bodyBudget()
{
    return kMaxGerms;
}

void Bacteria::split()
{
    // Only the levels 1 to 3 split: a level of 0 or below would never reach the top.
    if (level < 1 || level >= kTopLevel)
        return;
    // A split adds one germ: at 31 it goes ahead and makes 32, at 32 it returns before the level
    // is raised.
    if (countGerms() >= bodyBudget())
        return;
    playSoundHere(kSplitSound);
    const int next = level + 1;
    applyLevel(next);
    Bacteria* child = new Bacteria();
    child->makeRectangleWhite(kGermSize, kGermSize);
    child->applyLevel(next);
    float dx = 0.0f, dy = 0.0f;
    randomDirection(&dx, &dy);
    const float away = randomFloat(kChildMinDistance, kChildMaxDistance);
    placeInWorld(child, spawnSpotTowards(renderpos + Vector(dx, dy, 0.0f) * away, kGermHalfDiagonal));
}

void Bacteria::readState(TiXmlElement* custom)
{
    BitingEnemy::readState(custom);
    if (!custom)
        return;
    splitPending = getSavedBool(custom, "splitpending");
    // Without a pending split think never looks at the time, so a saved one is dropped.
    splitTime = splitPending ? getSavedFloat(custom, "splittime", kLevelTimeLimit) : 0.0f;
}

void Bacteria::writeState(TiXmlElement* custom)
{
    BitingEnemy::writeState(custom);
    if (!custom)
        return;
    setBoolAttribute(custom, "splitpending", splitPending);
    setSavedFloat(custom, "splittime", splitTime);
}
