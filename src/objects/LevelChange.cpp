#include "objects/LevelChange.h"

#include <fstream>
#include <sstream>

#include "core/app/Game.h"
#include "core/console/GameVar.h"
#include "core/util/StringUtil.h"
#include "core/world/Collision.h"
#include "core/world/TouchInfo.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "objects/LevelObjectValues.h"
#include "objects/TriggerArming.h"

namespace {

bool recordingLevelTimes()
{
    GameVar* record = findGameVar("recordleveltimes");
    return record && record->intValue > 0;
}

} // namespace

std::string levelTimeLine(const std::string& levelName, const std::string& saveName, float gameMilliseconds,
                          int cash)
{
    std::ostringstream line;
    // The stream's general form: six significant digits, no trailing zeros or point.
    line << levelName << " : " << saveName << " : " << gameMilliseconds / 1000.0f << " : Cash: " << cash;
    return line.str();
}

LevelChange::LevelChange()
    : iscutscene(false), waitingForStepOff(false), steps(0), leadsNowhere(false)
{
    type = "levelchange";
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

LevelChange::LevelChange(const std::string& typeName) : LevelChange()
{
    type = typeName;
}

LevelChange::~LevelChange() = default;

Body* LevelChange::newInstance() const
{
    return new LevelChange();
}

bool LevelChange::playerWasPutOnIt() const
{
    Game* game = gameplayGame();
    const Body* player = game ? game->getPlayer() : nullptr;
    if (!player || player->localVertices.empty() || localVertices.empty())
        return false;
    // Moved since (a warp onto the exit before the level's first step): he came on purpose.
    if (player->pos.x != game->playerArrival.x || player->pos.y != game->playerArrival.y)
        return false;
    float t = 0.0f;
    Vector normal;
    const Vector still;
    return polygonsCollide(&t, player->localVertices.data(), static_cast<int>(player->localVertices.size()),
                           localVertices.data(), static_cast<int>(localVertices.size()), player->pos, pos, still,
                           still, &normal);
}

void LevelChange::update(float dt)
{
    GameBody::update(dt);
    if (++steps != 1)
        return;
    // An arrival spot inside an exit (the way back between two levels, or one leading to
    // itself) would load level after level without the player ever playing, a save made there
    // would leave again at every load, and a scene would play again at once.
    if (playerWasPutOnIt()) {
        waitingForStepOff = true;
        playerStay.touch();
    }
}

void LevelChange::onTouch(TouchInfo* info)
{
    if (!info || !isPlayerBody(info->other))
        return;
    Game* game = gameplayGame();
    // A cut-scene started by an earlier touch of this step froze the level: the player's
    // further touches neither start it again nor write another line.
    if (!game || !game->levelActive || leadsNowhere)
        return;
    // Its level or scene could not be loaded (already reported): standing on it records nothing more.
    const std::string& failed = iscutscene ? game->failedCutScene : game->failedLevelChange;
    if (!failed.empty() && failed == (iscutscene ? cutscene : leveltarget))
        return;

    if (!playerStay.touch())
        waitingForStepOff = false;
    // Before the line too: standing there is no new exit.
    if (waitingForStepOff)
        return;

    // Only the first touch of a change writes its line; the player stays on the exit until
    // the next frame carries the change out.
    if (!game->pendingLevelChange && recordingLevelTimes()) {
        std::ofstream out("leveltimes.txt", std::ios::out | std::ios::app);
        if (out) {
            Player* player = dynamic_cast<Player*>(game->getPlayer());
            out << levelTimeLine(game->currentLevelName, game->saveName, gameTime(),
                                 player ? player->properties.cash : 0)
                << "\n";
        }
    }
    if (iscutscene) {
        game->startCutScene(cutscene);
        // A scene that loads no level (an adventure's close) brings the level back with the
        // player still on the exit.
        waitingForStepOff = !game->levelActive;
        // A scene that could not be shown leaves the level running with the player on the exit.
        if (game->levelActive)
            game->failedCutScene = cutscene;
    } else {
        game->requestLevelChange(leveltarget, targetspawn);
    }
}

namespace {

std::string levelFileName(const std::string& name)
{
    const std::string ext = ".xml";
    const bool hasExt = name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
    return hasExt ? name : name + ext;
}

} // namespace

void LevelChange::setParams(const std::map<std::string, std::string>& params)
{
    GameBody::setParams(params);
    for (const auto& param : params) {
        if (compareNoCase(param.first, "leveltarget") == 0)
            // "cave" and "cave.xml" both name maps/cave.xml, as they do for "map".
            leveltarget = levelFileName(param.second);
        else if (compareNoCase(param.first, "targetspawn") == 0)
            targetspawn = param.second;
        else if (compareNoCase(param.first, "iscutscene") == 0)
            iscutscene = parseBool(param.second.c_str());
        else if (compareNoCase(param.first, "cutscene") == 0)
            cutscene = param.second;
    }
}

void LevelChange::init()
{
    GameBody::init();
    reportTargetsNeverFired(this);
    bodyKind = kLevelChangeBodyKind;
    burstEffectAt("teleporter", pos);
    // The load of "" would fail at every step the player stands here, and "" is no name the
    // game can remember as failed.
    leadsNowhere = iscutscene ? cutscene.empty() : leveltarget.empty();
    if (leadsNowhere)
        reportLevelObjectProblem(this, iscutscene ? "has \"iscutscene\" but no \"cutscene\"; it leads nowhere"
                                                  : "has no \"leveltarget\"; it leads nowhere");
}
