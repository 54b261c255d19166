/*
 * Console commands that move the player, launch him or report on him, all working on the current
 * game's player at the moment they run. registerGameRuleCommands ties the typed names to the
 * handlers and has to run before the names can be used. A handler that takes arguments checks them
 * first and prints its usage; without a player it then returns silently. The two launching
 * commands share velocityTowards, and the moving ones write velocity and position directly instead
 * of applying forces.
 */
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/app/Game.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/util/StringUtil.h"
#include "core/util/Vector.h"
#include "core/world/Body.h"
#include "gameplay/DefaultGameplay.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"

namespace {

const char* const playerInfoFile = "playerinfo.txt";

// Looked up on every call, so no handler holds a pointer to an earlier game's player. Callers must
// test for null.
Body* commandPlayer()
{
    return gameplayGame()->getPlayer();
}

// The unit direction from `from` to `to` times `speed`; zero when the points coincide.
Vector velocityTowards(const Vector& from, const Vector& to, float speed)
{
    Vector direction = to - from;
    // Keeps w out of the direction before it is normalised. From (0, 0, 0) to (3, 4, 0) at speed
    // 10 the direction is (0.6, 0.8, 0) and the velocity (6, 8, 0).
    direction.w = 0.0f;
    direction.normalise();
    Vector velocity = direction * speed;
    velocity.w = 0.0f;
    return velocity;
}

void warpTo()
{
    if (commandArgCount < 1 || commandArgs.empty()) {
        consolePrint("warpto incorrect usage, please specify an object id");
        return;
    }
    Body* player = commandPlayer();
    if (!player)
        return;
    const std::string& name = commandArgs[0];
    // The search runs on after a match, so among bodies sharing the name the last in the list
    // decides where the player ends up. With no match he keeps his place and velocity.
    for (Body* body : gameplayGame()->bodies) {
        if (body->idname == name) {
            player->vel = Vector(0.0f, 0.0f, 0.0f);
            player->setPosition(body->pos);
        }
    }
}

void warpNearest()
{
    Body* player = commandPlayer();
    if (!player)
        return;
    Body* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (Body* body : gameplayGame()->bodies) {
        if (body->type != "namedpoint")
            continue;
        const float d = distanceSquared2D(body->pos, player->pos);
        // Squared distances sort like real ones, so no root is needed. The first named point is
        // taken whatever its distance, and a tie keeps the earlier one: 25, 9, 9 picks the second.
        if (!nearest || d < nearestDistance) {
            nearest = body;
            nearestDistance = d;
        }
    }
    if (!nearest) {
        consolePrint("Couldn't find a named node");
        return;
    }
    player->vel = Vector(0.0f, 0.0f, 0.0f);
    player->setPosition(nearest->pos);
}

void firePlayer()
{
    if (commandArgCount < 2 || commandArgs.size() < 2) {
        consolePrint("fireplayer incorrect usage, please specify a position and a speed");
        return;
    }
    Body* player = commandPlayer();
    if (!player)
        return;
    // The whole position is one argument, its numbers joined by commas; the speed is the second.
    const Vector target(commandArgs[0]);
    // "nan,0,0" or a number past a float ("1e39") has no direction: the player's position
    // would become not-a-number for good, and he would vanish from the level.
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) {
        consolePrint("fireplayer: " + commandArgs[0] + " is not a position");
        return;
    }
    // A negative speed launches him away from the target.
    const float speed = parseLeadingFloat(commandArgs[1]);
    // Not limited here: the next force or impulse clamps the speed.
    player->vel = velocityTowards(player->pos, target, speed);
}

void firePlayerAtMouse()
{
    if (commandArgCount < 1 || commandArgs.empty()) {
        consolePrint("fireplayeratmouse incorrect usage, please specify a speed");
        return;
    }
    // The aim point belongs to Player, not Body. The cast gives null both for no player and for a
    // body of another type, so one test covers both.
    Player* player = dynamic_cast<Player*>(commandPlayer());
    if (!player)
        return;
    const float speed = parseLeadingFloat(commandArgs[0]);
    player->vel = velocityTowards(player->pos, player->worldAimPoint, speed);
}

void getMousePos()
{
    Player* player = dynamic_cast<Player*>(commandPlayer());
    if (!player)
        return;
    consolePrint("Player Mouse Pos: " + player->worldAimPoint.toString());
}

void killVelocity()
{
    if (Body* player = commandPlayer())
        player->vel = Vector(0.0f, 0.0f, 0.0f);
}

void playerInfo()
{
    Player* player = dynamic_cast<Player*>(commandPlayer());
    if (!player)
        return;
    const std::string lines[3] = {
        "Player pos, vel: " + player->pos.toString() + " : " + player->vel.toString(),
        "Player Mouse Pos: " + player->worldAimPoint.toString(),
        "Current Level: " + gameplayGame()->currentLevelName + " : at time: " + floatToString(gameTime()),
    };
    // Each run replaces the previous dump.
    std::ofstream out(playerInfoFile, std::ios::out | std::ios::trunc);
    for (const std::string& line : lines) {
        // A file that fails to open or write doesn't stop the console output.
        if (out)
            out << line << std::endl;
        consolePrint(line);
    }
    // Closing before the test lets one check catch a failed open, write or close.
    out.close();
    if (!out)
        consolePrintWarning(std::string("Could not write ") + playerInfoFile);
}

} // namespace

void registerGameRuleCommands()
{
    // The description comes before the name. The registry keeps the first registration of a name,
    // so a later one under the same name doesn't replace these.
    registerCommand("warp to a named node", "warpto", warpTo);
    registerCommand("warp to the nearest node", "warpnearest", warpNearest);
    registerCommand("fire the player at a position at a speed", "fireplayer", firePlayer);
    registerCommand("fire the player at the mouse at a speed", "fireplayeratmouse", firePlayerAtMouse);
    registerCommand("get the world pos of the mouse", "getmousepos", getMousePos);
    registerCommand("kill all player velocity", "killvelocity", killVelocity);
    registerCommand("dump player info", "playerinfo", playerInfo);
}
