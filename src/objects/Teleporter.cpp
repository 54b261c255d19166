#include "objects/Teleporter.h"

#include <iterator>
#include <map>

#include "core/app/Game.h"
#include "core/util/StringUtil.h"
#include "core/world/TouchInfo.h"
#include "objects/JumpPad.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"

namespace {
const int kSoundTeleport = 19;

// A traveller touched again in the next world step has not left. Counted in steps: on a slow
// frame the game clock leaps between two steps, and one standing still would be sent back.
const long kStillThereSteps = 1;

// Each body a teleporter has just put somewhere, with the world step at which a teleporter
// last found it there. Only compared, never followed: a body deleted meanwhile is harmless.
std::map<const Body*, long>& arrivals()
{
    static std::map<const Body*, long> held;
    return held;
}

bool stillThere(long since, long now)
{
    return since <= now && now - since <= kStillThereSteps;
}
} // namespace

Teleporter::Teleporter() : changevelocity(false)
{
    type = "teleporter";
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

Teleporter::Teleporter(const std::string& typeName) : Teleporter()
{
    type = typeName;
}

Teleporter::~Teleporter() = default;

Body* Teleporter::newInstance() const
{
    return new Teleporter();
}

void Teleporter::setParams(const std::map<std::string, std::string>& levelParams)
{
    GameBody::setParams(levelParams);
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "changevelocity") == 0)
            changevelocity = parseBool(entry.second.c_str());
        else if (compareNoCase(entry.first, "exitvelocity") == 0)
            readBoundedVector(entry.second, exitvelocity, kLevelSpeedLimit);
    }
}

void Teleporter::init()
{
    GameBody::init();
    bodyKind = kLauncherBodyKind;
}

Body* Teleporter::destination() const
{
    // Bodies that leave the level drop out of the list; one already marked for removal is
    // as good as gone, so nobody is sent to where it was.
    if (targetBodies.empty() || !targetBodies.front() || targetBodies.front()->cancleanup)
        return nullptr;
    return targetBodies.front();
}

void Teleporter::onTouch(TouchInfo* info)
{
    Body* toucher = info ? info->other : nullptr;
    Body* exit = destination();
    if (!toucher || !exit || toucher == this)
        return;
    // A traveller put inside a teleporter (the other of a pair that names each other) is not
    // sent on until it has stepped out: it would go to and fro for good.
    const long now = worldStep();
    std::map<const Body*, long>& held = arrivals();
    auto arrived = held.find(toucher);
    if (arrived != held.end()) {
        if (stillThere(arrived->second, now)) {
            arrived->second = now;
            return;
        }
        held.erase(arrived);
    }
    const Vector to = exit->pos;

    burstEffectAt("itemrespawn2", toucher->pos);
    burstEffectAt("itemrespawn2", to);
    // Current, previous and render positions at once, so the move is not drawn as a flight.
    toucher->setPosition(to);
    // Later contacts of this step test the corners where the body now is, and find it there:
    // its box and its place in the world's tree move with it. The world files only what moves
    // near the player itself, and that at the end of the step.
    Body::updateWorldVertices(toucher);
    toucher->sweepBounds(0.0f);
    Game* game = gameplayGame();
    if (game && toucher->quadTreeNode && game->quadTree.contains(toucher))
        game->quadTree.reinsert(toucher);
    if (changevelocity)
        toucher->vel.setXYZ(exitvelocity.x, exitvelocity.y, exitvelocity.z);
    playLevelSound(kSoundTeleport, renderpos);
    playLevelSound(kSoundTeleport, to);
    for (auto it = held.begin(); it != held.end();)
        it = stillThere(it->second, now) ? std::next(it) : held.erase(it);
    held[toucher] = now;
}
