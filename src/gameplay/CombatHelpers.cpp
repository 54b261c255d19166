#include "gameplay/CombatHelpers.h"

#include <cmath>
#include <vector>

#include "core/app/Game.h"
#include "core/util/RGBAColour.h"
#include "core/util/Random.h"
#include "core/util/Ray.h"
#include "core/util/TraceResult.h"
#include "core/util/TraceResults.h"
#include "core/world/Body.h"
#include "gameplay/GameBody.h"
#include "gameplay/DefaultGameplay.h"
#include "gameplay/GameplaySingleton.h"
#include "presentation/sound/ISound.h"
#include "objects/CashPickup.h"
#include "objects/Gib.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/OverlayEffect.h"
#include "presentation/fx/SimpleFadeOverlay.h"

namespace {

// How long a gib's blood trail goes on after it is gone.
const float kBloodTrailStopSeconds = 3.0f;
const float kEffectRaise = 0.2f;

// A coloured additive flash that fades out in half a second.
void flashOverlay(Game* game, const RGBAColour& colour)
{
    // A fade from black (the only overlay drawn over the picture rather than added to it)
    // keeps the screen until it is done: a flash in its place showed the level being left,
    // or the new one at once in full light.
    if (game->overlay && !game->overlay->additive)
        return;
    game->deleteOverlay();
    SimpleFadeOverlay* flash = new SimpleFadeOverlay();
    flash->duration = 0.5f;
    flash->colour = colour;
    flash->colourVelocity = RGBAColour(0, 0, 0, -150.0f / 0.5f);
    flash->additive = true;
    flash->textured = true;
    flash->texture = "data/particles/cloud.png";
    game->overlay = flash;
}

// The red flash of a gory death.
void flashGibOverlay(Game* game)
{
    flashOverlay(game, RGBAColour(255, 10, 20, 150));
}

// Shots ignore bodies they pass through, bodies that do not collide, and the shooter, and the
// player's side's shots pass that side.
bool shotIgnores(Body* body, Body* owner)
{
    if (!body || body == owner || !body->solid)
        return true;
    GameBody* gameBody = dynamic_cast<GameBody*>(body);
    if (!gameBody)
        return false;
    return gameBody->hitFlags.has(kHitFlagShotsPass) || passesOwnSide(owner, body);
}

bool stopsRail(const Body* body)
{
    return body->type == "door" || body->type == "alphadoor" || body->type == "clip";
}

// Unit direction of a shot; a shot of no length pushes nowhere.
Vector shotDirection(const Vector& start, const Vector& end)
{
    Vector dir = end - start;
    dir.w = 0.0f;
    dir.normalise();
    return dir;
}

void pushAndHurt(GameBody* target, const Vector& push, int damage, int damageType)
{
    target->applyImpulse(push);
    // Bodies that cannot be hurt must not show pain either.
    if (target->takedamage)
        target->takeDamage(damage, damageType);
}

} // namespace

bool passesOwnSide(const Body* shooter, const Body* body)
{
    const GameBody* from = dynamic_cast<const GameBody*>(shooter);
    const GameBody* to = dynamic_cast<const GameBody*>(body);
    return from && to && from->sideFlags.has(kSidePlayer) && to->sideFlags.has(kSidePlayer);
}

bool isFlyingDebris(const Body* body)
{
    const GameBody* gameBody = dynamic_cast<const GameBody*>(body);
    return gameBody && gameBody->hitFlags.has(kHitFlagShotsPass) && !gameBody->isImmovable();
}

ParticleSystem* startParticleSystemAt(const std::string& id, const Vector& from, const Vector& to)
{
    ParticleSystem* system = particleManager.createSystem(id);
    if (!system)
        return nullptr;
    system->setEndpoints(from, to);
    system->emitInitialBurst();
    return system;
}

ParticleSystem* startParticleSystemAt(const std::string& id, const Vector& pos)
{
    return startParticleSystemAt(id, pos, pos);
}

void spawnGibs(float minSpeed, float maxSpeed, float minSize, float maxSize, const Vector& pos)
{
    int count = randomInt15() % 4 + 2;
    DefaultGameplay* rules = defaultGameplay();
    if (!rules)
        return;
    rules->reserveGibs(count);
    // A budget already over its limit hands back a negative count: no gibs, and no flash
    // either, as with a full budget.
    if (count <= 0)
        return;
    Game* game = gameplayGame();
    const float now = gameTime();
    for (int i = 0; i < count; ++i) {
        float dx = 0.0f, dy = 0.0f;
        randomDirection(&dx, &dy);
        Gib* gib = new Gib();
        const float size = randomFloat(minSize, maxSize);
        gib->makeRectangleWhite(size, size);
        gib->setPosition(pos);
        // The corners follow the position before the bounds are taken, so the gib collides
        // where it is from its first step.
        Body::updateWorldVertices(gib);
        gib->calculateBounds();
        gib->solid = true;
        const float speed = randomFloat(minSpeed, maxSpeed);
        gib->vel = Vector(dx, dy, 0.0f) * speed;
        gib->gravitymultiplier = 1.0f;
        Vector trailAt = gib->pos;
        trailAt.z += kEffectRaise;
        if (ParticleSystem* trail = startParticleSystemAt("bloodtrail", trailAt)) {
            trail->stopDelay = kBloodTrailStopSeconds;
            trail->cullable = false;
            gib->attachParticleSystem(trail);
        }
        gib->deathtime = now + Gib::lifeMilliseconds;
        game->spawnBody(gib);
    }
    flashGibOverlay(game);
}

void dropCash(int count, float minSpeed, float maxSpeed, const Vector& pos)
{
    Game* game = gameplayGame();
    if (!game)
        return;
    for (int i = 0; i < count; ++i) {
        float dx = 0.0f, dy = 0.0f;
        randomDirection(&dx, &dy);
        CashPickup* cash = new CashPickup();
        cash->mass = 10.0f;
        cash->invMass = 0.1f;
        cash->makeRectangleWhite(16.0f, 16.0f);
        cash->setPosition(pos);
        // Corners follow the position before the bounds are taken, so the cash collides
        // where it is from its first step.
        Body::updateWorldVertices(cash);
        cash->calculateBounds();
        cash->solid = true;
        cash->amount = 1;
        cash->vel = Vector(dx, dy, 0.0f) * randomFloat(minSpeed, maxSpeed);
        cash->gravitymultiplier = 1.0f;
        game->spawnBody(cash);
    }
}

void radiusDamage(const Vector& centre, Body* source, float radius, float force, int damage,
    int damageType)
{
    Game* game = gameplayGame();
    // A blast of no size reaches nothing, and would divide by zero below.
    if (!game || !(radius > 0.0f))
        return;
    std::vector<Body*> near;
    game->quadTree.queryRadius(centre, radius, near);
    const float k = 120.0f / radius;
    // Lowered a little, so a body exactly at the centre is thrown straight up.
    Vector c = centre;
    c.y -= 0.1f;
    GameBody* sourceBody = dynamic_cast<GameBody*>(source);
    const bool sourceOnPlayerSide = sourceBody && sourceBody->sideFlags.has(kSidePlayer);
    for (Body* b : near) {
        if (!b)
            continue;
        Vector d = b->pos - c;
        d.w = 0.0f;
        const float len = d.normalise();
        Vector push = d * (std::fabs(radius - len) * k * force);
        push.y *= 1.5f;
        b->applyImpulse(push);

        GameBody* target = dynamic_cast<GameBody*>(b);
        if (!target || b == source)
            continue;
        if (sourceOnPlayerSide && target->sideFlags.has(kSidePlayer))
            continue;
        target->takeDamage(damage, damageType);
    }
}

void hitScanAttack(const Vector& start, const Vector& end, Body* owner, Vector* hitOut,
    float knockback, int damage, int damageType)
{
    Vector hit = end;
    Game* game = gameplayGame();
    if (game) {
        TraceResults results;
        game->quadTree.trace(Ray(start, end), results, true);
        results.sortByFraction();
        for (TraceResult* r : results.results) {
            if (!r || shotIgnores(r->body, owner))
                continue;
            if (GameBody* target = dynamic_cast<GameBody*>(r->body))
                pushAndHurt(target, shotDirection(start, end) * knockback, damage, damageType);
            hit = r->point;
            break;
        }
    }
    if (hitOut)
        *hitOut = hit;
}

void piercingHitScanAttack(const Vector& start, const Vector& end, Body* owner, Vector* hitOut,
    float knockback, int damage)
{
    Vector hit = end;
    Game* game = gameplayGame();
    if (game) {
        TraceResults results;
        game->quadTree.trace(Ray(start, end), results, true);
        results.sortByFraction();
        const Vector push = shotDirection(start, end) * knockback;
        for (TraceResult* r : results.results) {
            if (!r || shotIgnores(r->body, owner))
                continue;
            if (!r->body->entity) {
                hit = r->point;
                break;
            }
            // Entities are passed; the beam only stops at the geometry, or at full range.
            GameBody* target = dynamic_cast<GameBody*>(r->body);
            if (target)
                pushAndHurt(target, push, damage, DamageType::railgun);
            // Doors and clip volumes are walls to the player, so they are walls to the beam.
            if (stopsRail(r->body)) {
                hit = r->point;
                break;
            }
        }
    }
    if (hitOut)
        *hitOut = hit;
}

namespace {

// A body set down over a movable body is pushed clear of it; a fixed one it may be pushed
// through.
bool fixedBodyOnLine(Game* game, const Vector& from, const Vector& to, const Body* releaser)
{
    TraceResults hits;
    game->quadTree.trace(Ray(from, to), hits, false);
    for (TraceResult* hit : hits.results)
        if (hit && hit->body && hit->body != releaser && hit->body->solid && hit->body->isImmovable())
            return true;
    return false;
}

// Anything on the way that a shot of the owner's would stop at: a wall, a door, or a body
// pressed against the owner.
bool shotStopperOnLine(Game* game, const Vector& from, const Vector& to, Body* owner)
{
    TraceResults hits;
    game->quadTree.trace(Ray(from, to), hits, false);
    for (TraceResult* hit : hits.results)
        if (hit && !shotIgnores(hit->body, owner))
            return true;
    return false;
}

} // namespace

Vector releaseSpot(const Vector& origin, const Vector& spot, float reach, const Body* releaser)
{
    Game* game = gameplayGame();
    Vector along = spot - origin;
    along.w = 0.0f;
    if (!game || !(along.normalise() > 0.0f))
        return spot;
    if (!fixedBodyOnLine(game, origin, spot + along * reach, releaser))
        return spot;
    const Vector behind = origin + origin - spot;
    if (!fixedBodyOnLine(game, origin, behind - along * reach, releaser))
        return behind;
    return origin;
}

void flashExplosionOverlay()
{
    if (Game* game = gameplayGame())
        flashOverlay(game, RGBAColour(255, 255, 255, 150));
}

Vector shotStart(Body* owner, const Vector& origin, const Vector& direction)
{
    const float offset = owner ? owner->radius - 4.0f : 0.0f;
    return clearShotStart(owner, origin, origin + direction * offset);
}

Vector clearShotStart(Body* owner, const Vector& origin, const Vector& start)
{
    Game* game = gameplayGame();
    if (!game || !owner)
        return start;
    return shotStopperOnLine(game, origin, start, owner) ? origin : start;
}

int scaledShotDamage(Body* owner, int damage)
{
    if (GameBody* body = dynamic_cast<GameBody*>(owner))
        return body->scaleOutgoingDamage(damage);
    return damage;
}

Vector spreadShotEnd(const Vector& end, const Vector& direction, float spread)
{
    Vector side = direction.cross(direction - Vector(0.0f, 0.0f, 2.0f));
    side.w = 0.0f;
    side.normalise();
    const float s = std::sin(2.0f * static_cast<float>(M_PI) * randomFloat(0.0f, 1.0f));
    const float offset = randomFloat(-spread, spread) * s;
    return end + side * offset;
}

void spawnImpactEffects(const Vector& hit)
{
    Vector at = hit;
    at.z += kEffectRaise;
    startParticleSystemAt("bullethit", at);
    startParticleSystemAt("spark", at);
}

void spawnTracer(const Vector& start, const Vector& hit)
{
    Vector d = hit - start;
    d.w = 0.0f;
    const float len = d.normalise();
    // A hit at the muzzle leaves the streak no direction.
    if (!(len > 0.0f))
        return;
    const float a = randomFloat(0.0f, len * 0.5f);
    const Vector from = start + d * a;
    const float b = (len * 0.25f <= a) ? randomFloat(32.0f, 96.0f) : randomFloat(48.0f, 108.0f);
    Vector to = from + d * b;
    Vector reach = to - start;
    reach.w = 0.0f;
    if (reach.normalise() > len)
        to = hit;
    spawnBeam("tracer", from, to);
}

void spawnBeam(const std::string& id, const Vector& start, const Vector& hit)
{
    Vector from = start;
    Vector to = hit;
    from.z += kEffectRaise;
    to.z += kEffectRaise;
    if (ParticleSystem* beam = startParticleSystemAt(id, from, to))
        beam->onEmpty();
}

void playWeaponSound(bool enemyWeapon, int key, int channel, const Vector& pos)
{
    ISound* sound = gameplaySound();
    if (!sound)
        return;
    if (enemyWeapon)
        sound->playKeyOnChannelAt(key, channel, pos, 0);
    else
        sound->playKeyAt(key, pos, 0);
}
