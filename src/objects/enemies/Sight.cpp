#include "objects/enemies/Sight.h"

#include "core/app/Game.h"
#include "core/util/Ray.h"
#include "core/util/TraceResults.h"
#include "core/util/Vector.h"
#include "gameplay/GameBody.h"
#include "gameplay/GameplaySingleton.h"

namespace {

// Body kinds the view passes through or treats apart.
const int kWaterKind = 11;
const int kLavaKind = 12;
// Sideways steering is weaker than vertical: drones and grunts climb fast, turn slowly.
const float kSidewaysPush = 0.2f;

bool isDoor(const Body* body)
{
    return body->type == "door" || body->type == "alphadoor";
}

bool letsViewPass(GameBody* hit, GameBody* viewer, bool passEnemies)
{
    if (hit->bodyKind == kWaterKind || hit->bodyKind == kLavaKind)
        return true;
    if (hit == viewer)
        return true;
    const bool enemySide = hit->sideFlags.has(kSideEnemy);
    if (!enemySide && !hit->sideFlags.has(kSidePlayer))
        return true;
    if (passEnemies && enemySide)
        return true;
    if (hit->type == "detail")
        return true;
    // The player's side looks past its own: the drones and the friendly fighter fly round the
    // player and each other, and would otherwise hide the enemy from one another.
    return viewer->sideFlags.has(kSidePlayer) && hit->sideFlags.has(kSidePlayer);
}

} // namespace

bool canSee(GameBody* target, GameBody* viewer, bool passEnemies)
{
    if (!target || !viewer)
        return false;
    Game* game = gameplayGame();
    if (!game)
        return false;
    Ray ray(viewer->pos, target->pos);
    TraceResults hits;
    game->quadTree.trace(ray, hits, true);
    hits.sortByFraction();
    for (TraceResult* hit : hits.results) {
        Body* body = hit->body;
        if (!body)
            continue;
        GameBody* gameBody = dynamic_cast<GameBody*>(body);
        // Level geometry, and a door even though it belongs to no side.
        if (!gameBody || isDoor(body))
            return body == target;
        if (letsViewPass(gameBody, viewer, passEnemies))
            continue;
        return body == target;
    }
    return false;
}

void steerTowards(Vector& velocity, const Vector& direction, float acceleration, float maxSpeed)
{
    Vector push = direction * acceleration;
    push.x *= kSidewaysPush;
    velocity = velocity + push;
    Vector capped = velocity;
    const float speed = capped.normalise();
    if (speed > maxSpeed)
        velocity = capped * maxSpeed;
}
