/*
 * Drives a repairer that seeks out damaged or whole machines alike and heals the nearest one. Each
 * think picks the machine afresh, then either steers towards it or, once close, stops and gives
 * health on a timer. Sparks and sound run on a second, slower timer that depends on the repairing
 * flag and on the player being near. The player is never made a target here.
 */
#include "objects/enemies/Engineer.h"

#include <vector>

#include "core/app/Game.h"
#include "core/util/Random.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "objects/enemies/Sight.h"

namespace {

// Indexed by level minus one, so level 3 gives 80. A level outside 1 to 5 keeps the health the
// constructor set.
const int kHealth[5] = {200, 150, 80, 100, 120};
const char* const kImage = "data/images/engineerenemy.png";
// Sparks are only worth throwing where the player can see them.
const float kSparkViewDistance = 512.0f;
const float kSteer = 180.0f;

} // namespace

Engineer::Engineer() : nextRepair(0.0f), nextEffect(0.0f), repairing(false)
{
    type = "engineer";
    health = 50;
    dropsCash = false;
    setTexture(kImage);
}

Engineer::Engineer(const std::string& typeName) : Engineer()
{
    type = typeName;
}

Body* Engineer::newInstance() const
{
    return new Engineer();
}

void Engineer::setLevel(int newLevel)
{
    level = newLevel;
    if (newLevel == 1)
        setTexture(kImage);
}

void Engineer::setLevelStats(int newLevel)
{
    const int i = levelSlot(newLevel, 5);
    if (i >= 0)
        health = kHealth[i];
}

GameBody* Engineer::nearestMachine()
{
    Game* game = gameplayGame();
    if (!game)
        return nullptr;
    std::vector<Body*> near;
    game->quadTree.queryRadius(pos, kSearchRadius, near);
    GameBody* best = nullptr;
    // Any start value above the search radius of 300 works, as it only has to lose to the first
    // machine found. On a tie the earlier machine stays.
    float bestDistance = 10000.0f;
    for (Body* body : near) {
        GameBody* machine = dynamic_cast<GameBody*>(body);
        // Machines are told apart by their type name, so a prototype built under another name is
        // not found. Dying ones and those due for cleanup are passed over, as healing them is
        // pointless.
        if (!machine || machine->cancleanup || machine->dying || (machine->type != "cpu" && machine->type != "harddrive"))
            continue;
        const float d = distance2D(pos, machine->pos);
        if (d < bestDistance) {
            bestDistance = d;
            best = machine;
        }
    }
    return best;
}

void Engineer::think(float dt)
{
    GameBody::think(dt);
    if (inlimbo)
        return;
    const float now = gameTime();
    GameBody* machine = nearestMachine();
    if (!machine)
        return;
    Vector direction = machine->pos - pos;
    direction.w = 0.0f;
    const float distance = direction.normalise();
    // Outside the work distance the flag is cleared, which also silences the sparks on the way to
    // the next machine.
    if (distance > kWorkDistance) {
        steerTowards(vel, direction, kSteer, kSteer);
        repairing = false;
    } else if (distance < kWorkDistance && nextRepair < now) {
        // Close by but between repairs neither branch runs, so the flag stays true. After a repair
        // at 1000 the next is due after 1500; a think at exactly 1500 still waits.
        vel.setXYZ(0.0f, 0.0f, 0.0f);
        machine->giveHealth(kRepairAmount);
        repairing = true;
        nextRepair = now + kRepairIntervalMs;
    }
    Player* player = gameplayPlayer();
    if (repairing && nextEffect < now && player && distance2D(pos, player->pos) < kSparkViewDistance) {
        Vector at = pos + direction * 8.0f;
        at.z = pos.z + 0.1f;
        startParticleSystemAt("engineering", at);
        // The random part makes the gap between sparks 2000 to 3000 milliseconds, apart from the
        // rhythm of the repairs.
        nextEffect = now + 1500.0f + randomFloat(500.0f, 1500.0f);
        playSoundHere(kRepairSound);
    }
}
