/*
 * Makes an enemy body fight on the player's side. Each think first asks nearestEnemy for a visible
 * opponent and, if there is one, closes in and uses the melee weapon or the plasma pistol by
 * distance. Only when there is none does it turn to following the player. Switching the side flags
 * in the constructor is what keeps allies from picking each other as opponents.
 */
#include "objects/enemies/Friendly.h"

#include <vector>

#include "core/app/Game.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "objects/enemies/GunGrunt.h"
#include "objects/enemies/Sight.h"

Friendly::Friendly()
{
    type = "friendly";
    setTexture("data/images/friendly.png");
    textured = true;
    solid = true;
    takedamage = true;
    health = 50;
    mass = 10.0f;
    // The reciprocal of the mass; the two must be changed together.
    invMass = 0.1f;
    sideFlags.set(kSidePlayer);
    // The base constructor has set the enemy side, and adding the player side does not remove it.
    sideFlags.clear(kSideEnemy);
    dropsCash = false;
    melee.delay = 1000.0f;
    melee.knockback = 0.0f;
    melee.damage = 5;
    melee.range = FireableWeapon::kDefaultRange;
    melee.spread = FireableWeapon::kDefaultSpread;
    melee.damageType = DamageType::melee;
    melee.radius = 32.0f;
    melee.enemyWeapon = false;
    plasmaPistol.delay = 500.0f;
    plasmaPistol.knockback = 0.0f;
    plasmaPistol.damage = kPlasmaDamage;
    plasmaPistol.range = FireableWeapon::kDefaultRange;
    plasmaPistol.spread = FireableWeapon::kDefaultSpread;
    plasmaPistol.enemyWeapon = false;
}

Friendly::Friendly(const std::string& typeName) : Friendly()
{
    type = typeName;
}

Friendly::~Friendly() = default;

Body* Friendly::newInstance() const
{
    return new Friendly();
}

void Friendly::setLevelStats(int newLevel)
{
    const int i = levelSlot(newLevel, 5);
    // Health comes from the grunts' shared table, so changing that table changes allies too: level
    // 3 gives 80 to both.
    if (i >= 0)
        health = GunGrunt::standardHealth[i];
}

GameBody* Friendly::nearestEnemy()
{
    Game* game = gameplayGame();
    if (!game)
        return nullptr;
    std::vector<Body*> near;
    game->quadTree.queryRadius(pos, kReach, near);
    GameBody* best = nullptr;
    // This is a squared distance, like d below. The reach of 290 squares to 84100, which is under
    // the limit, so an enemy at the edge of the reach on the same height still qualifies.
    float bestDistance = 100000.0f;
    for (Body* body : near) {
        GameBody* enemy = dynamic_cast<GameBody*>(body);
        // A search light or a mine is on the enemy's side but no weapon hurts it, nor one that
        // lost a life and waits unseen to come back.
        if (!enemy || enemy == this || enemy->cancleanup || !enemy->sideFlags.has(kSideEnemy) || !enemy->takedamage ||
            enemy->inlimbo)
            continue;
        Vector offset = enemy->pos - pos;
        const float d = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        // The nearer test comes first so that sight is traced only for a body that could replace
        // the current best.
        if (d < bestDistance && canSee(enemy, this, false)) {
            bestDistance = d;
            best = enemy;
        }
    }
    return best;
}

void Friendly::think(float dt)
{
    GameBody::think(dt);
    if (inlimbo)
        return;
    const float now = gameTime();
    if (GameBody* enemy = nearestEnemy()) {
        Vector direction = enemy->pos - pos;
        direction.w = 0.0f;
        const float distance = direction.normalise();
        // Steering stops at 16 but the melee radius is 32, so between the two it keeps pressing in
        // while it strikes.
        if (distance > 16.0f)
            steerTowards(vel, direction, kSteer, kSteer);
        if (distance < melee.radius)
            melee.fire(this, pos, direction, now);
        else if (distance < kReach)
            plasmaPistol.fire(this, pos, direction, now);
        // Leaving here keeps the follow steering from pulling against the chase.
        return;
    }
    Player* player = gameplayPlayer();
    if (!player)
        return;
    Vector direction = player->pos - pos;
    direction.w = 0.0f;
    const float distance = direction.normalise();
    // Between 64 and 290 it steers towards the player and beyond 400 it stops. At 64 or less, and
    // from 290 to 400, the velocity is left as it is, so at 350 it simply drifts on.
    if (distance < kReach && distance > kFollowFrom)
        steerTowards(vel, direction, kSteer, kSteer);
    else if (distance > kWaitBeyond)
        vel.setXYZ(0.0f, 0.0f, 0.0f);
}
