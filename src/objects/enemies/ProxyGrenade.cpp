/*
 * Watches the surroundings of a mine and sets off its blast. Each think gathers the bodies near it
 * from the quadtree, passes over those that may not trip it and, at the first one in view, calls
 * explode and then die. The one kTriggerDistance serves as search radius, blast radius and ring
 * size, so a change to it moves all three.
 */
#include "objects/enemies/ProxyGrenade.h"

#include <vector>

#include "core/app/Game.h"
#include "core/util/Random.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/enemies/Emplacement.h"
#include "objects/enemies/Sight.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/render/IRenderer.h"

namespace {

const int kTracers = 8;

float unitRandom()
{
    return static_cast<float>(randomInt15()) / 32768.0f;
}

} // namespace

ProxyGrenade::ProxyGrenade() : exploded(false)
{
    type = "proxygrenade";
    thinkInterval = 50.0f;
    textured = true;
    takedamage = false;
    aimDirection.setXYZ(-1.0f, 0.0f, 0.0f);
    gravitymultiplier = 1.0f;
    bHasGlow = false;
    dropsCash = false;
}

ProxyGrenade::ProxyGrenade(const std::string& typeName) : ProxyGrenade()
{
    type = typeName;
}

Body* ProxyGrenade::newInstance() const
{
    return new ProxyGrenade();
}

void ProxyGrenade::think(float dt)
{
    GameBody::think(dt);
    // A mine back from limbo is armed again: its blast was its lost life.
    if (inlimbo)
        return;
    Game* game = gameplayGame();
    if (!game)
        return;
    std::vector<Body*> near;
    game->quadTree.queryRadius(pos, kTriggerDistance, near);
    for (Body* body : near) {
        GameBody* victim = dynamic_cast<GameBody*>(body);
        // The cast drops bodies that are not a GameBody before their fields are read. Other mines
        // are passed over by type name, so mines lying close together do not trip one another.
        if (!victim || victim == this || !victim->takedamage || victim->type == "proxygrenade" || victim->notarget ||
            victim->cancleanup)
            continue;
        // Enemies between the mine and the player do not shield him; an enemy is itself seen.
        const bool passEnemies = !victim->sideFlags.has(kSideEnemy);
        if (!canSee(victim, this, passEnemies))
            continue;
        explode();
        die();
        // One victim is enough, and the list was filled before the blast, so its pointers are not
        // used after it.
        return;
    }
}

void ProxyGrenade::explode()
{
    // Raised first so that die(), called next by think or reached through the blast's own damage,
    // does not explode a second time.
    exploded = true;
    radiusDamage(pos, this, kTriggerDistance, kBlastForce, kBlastDamage, DamageType::explosion);
    startParticleSystemAt("explosionshock", raised(pos, 0.1f));
    startParticleSystemAt("explosionfire", raised(pos, 0.2f));
    startParticleSystemAt("explosionspark", raised(pos, 0.2f));
    for (int i = 0; i < kTracers; ++i) {
        Vector d;
        randomDirection(&d.x, &d.y);
        d.z = 0.0f;
        const float s = unitRandom() * 32.0f;
        const Vector start = pos + d * s;
        // The length is added to the start, not measured from the centre: s = 20 with a length of
        // 30 ends 50 along d. Starts nearer than 16 get at least 32, the others at least 16.
        const float length = s >= 16.0f ? unitRandom() * 42.0f + 16.0f : unitRandom() * 26.0f + 32.0f;
        const Vector end = start + d * length;
        if (ParticleSystem* tracer = startParticleSystemAt("tracer", raised(start), raised(end)))
            tracer->onEmpty();
    }
    playSoundHere(Emplacement::kExplosionSound);
}

void ProxyGrenade::die()
{
    if (!exploded)
        explode();
    GameBody::die();
}

void ProxyGrenade::drawOverlay(IRenderer* renderer)
{
    if (!renderer)
        return;
    renderer->enableBlend(true);
    renderer->blendAdditive();
    renderer->enableTexturing(true);
    renderer->colour4ub(255, 0, 0, 180);
    renderer->bindTextureNoClamp("data/particles/magneticpulse.png");
    renderer->drawCentredQuad(renderpos.x, renderpos.y, renderpos.z - 0.32f, kTriggerDistance, kTriggerDistance, true);
    Emplacement::restoreDrawState(renderer);
}
