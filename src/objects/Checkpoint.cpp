/*
 * Requests a save from two sides: the player's touch, which arms the checkpoint first, and a
 * trigger from elsewhere, which leaves it unarmed. Both filter out repeats during one stay and end
 * in saveCheckpoint.
 */
#include "objects/Checkpoint.h"

#include "core/app/Game.h"
#include "core/world/TouchInfo.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"

namespace {

const int kAnchorBottomCentre = 1;

} // namespace

Checkpoint::Checkpoint()
{
    type = "checkpoint";
}

Checkpoint::Checkpoint(const std::string& typeName) : Checkpoint()
{
    type = typeName;
}

Checkpoint::~Checkpoint() = default;

Body* Checkpoint::newInstance() const
{
    return new Checkpoint();
}

void Checkpoint::onTouch(TouchInfo* info)
{
    if (!info || !isPlayerBody(info->other))
        return;
    // Asked on every player touch, even while armed, and before arm() changes the state. A player
    // still standing here after it disarms arms it again but gets no second save.
    const bool stayed = playerStays();
    if (triggered)
        return;
    arm();
    if (!stayed)
        saveCheckpoint(info->other->pos);
}

void Checkpoint::trigger(GameBody* activator)
{
    // One save per visit: not again for each firing while the player stays.
    if (firedAgainForAStay(activator))
        return;
    Game* game = gameplayGame();
    Body* player = game ? game->getPlayer() : nullptr;
    // With no game or no player, the text floats up at the checkpoint itself.
    saveCheckpoint(player ? player->pos : pos);
}

void Checkpoint::saveCheckpoint(const Vector& at)
{
    spawnFloatingText(at, "vera", 12, true, 0.75f, "Checkpoint");
    if (GameHUD* hud = gameplayHud())
        hud->announce(kAnchorBottomCentre, "Saving Checkpoint...");
    if (Game* game = gameplayGame())
        game->requestSave();
}
