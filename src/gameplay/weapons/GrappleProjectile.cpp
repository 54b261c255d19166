#include "gameplay/weapons/GrappleProjectile.h"

#include <iostream>

#include "core/world/TouchInfo.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/GrappleWeapon.h"
#include "presentation/sound/ISound.h"

namespace {

const int kBodyKindHook = 10;
const int kBodyKindPlayer = 1;
const int kStickSound = 20;

} // namespace

GrappleProjectile::GrappleProjectile() : stuck(false), pullSpeed(400.0f), launcher(nullptr)
{
    type = "grappleprojectile";
    bodyKind = kBodyKindHook;
    mass = 5.0f;
    invMass = 1.0f / 5.0f;
    speed = 300.0f;
    restitution = 0.1f;
    outlined = false;
    zShift = 4.0f;
    textured = true;
    setTexture("data/images/grapplestar.png");
}

GrappleProjectile::~GrappleProjectile()
{
    // Left pointing at a deleted hook, the weapon would mark it for removal at its next
    // release or switch.
    if (launcher && launcher->hook == this)
        launcher->hook = nullptr;
    // The player draws its beam to this hook; never leave it pointing at a deleted one.
    if (Player* player = gameplayPlayer()) {
        if (player->hook == this)
            player->hook = nullptr;
    }
}

Body* GrappleProjectile::newInstance() const
{
    return new GrappleProjectile();
}

void GrappleProjectile::onTouch(TouchInfo* info)
{
    if (exploded || !info || !info->other)
        return;
    Body* other = info->other;
    // Clip volumes are invisible but still hold the hook.
    if (!other->solid || !(other->visible || other->type == "clip"))
        return;
    // Nor do the player's drones or the friendly fighter, which fly off with it.
    if (other->bodyKind == kBodyKindPlayer || passesOwnSide(owner, other) || isFlyingDebris(other))
        return;
    if (!stuck) {
        if (ISound* sound = gameplaySound())
            sound->playKeyAt(kStickSound, renderpos, 0);
    }
    mass = 0.0f;
    invMass = 0.0f;
    vel.setXYZ(0.0f, 0.0f, 0.0f);
    stuck = true;
}

void GrappleProjectile::think(float)
{
    Player* player = gameplayPlayer();
    if (!player) {
        std::cout << "NULL PLAYER for grappleprojectile think" << std::endl;
        return;
    }
    // A retracted hook waits for removal; it must not hand itself to the player again.
    if (cancleanup)
        return;
    player->hook = this;
    if (!stuck)
        return;
    Vector d = pos - player->pos;
    d.w = 0.0f;
    const float len = d.normalise();
    // Standing on the hook: nowhere to be pulled, so the player stops there.
    if (!(len > 0.0f)) {
        player->vel.setXYZ(0.0f, 0.0f, 0.0f);
        return;
    }
    const float s = len > kNearDistance ? pullSpeed : kNearPullSpeed;
    player->vel = d * s;
}

bool GrappleProjectile::canCollideWith(Body* other)
{
    return projectileCollidesWithNonPlayer(other);
}
