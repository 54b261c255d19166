/*
 * Throws a hook and keeps three pointers in step: the weapon's hook, the hook's launcher and the
 * player's hook. fire() sets all three, and unfire() has the body killed and clears them. If the
 * hook is deleted first, its own destructor clears the weapon's and the player's pointers.
 */
#include "gameplay/weapons/GrappleWeapon.h"

#include <iostream>

#include "core/app/Game.h"
#include "core/util/RGBAColour.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/GrappleProjectile.h"
#include "presentation/sound/ISound.h"

namespace {

const int kLaunchSound = 3;
const float kHookSize = 8.0f;

} // namespace

GrappleWeapon::GrappleWeapon() : hook(nullptr)
{
    delay = 10.0f;
}

GrappleWeapon::~GrappleWeapon()
{
    forgetHook();
}

void GrappleWeapon::forgetHook()
{
    // The hook's destructor follows launcher, so a hook that outlives this weapon must not keep
    // pointing at it.
    if (hook && hook->launcher == this)
        hook->launcher = nullptr;
    hook = nullptr;
}

bool GrappleWeapon::fire(Body* owner, const Vector& origin, const Vector& direction, float now)
{
    if (!isReady(now))
        return false;
    Player* player = gameplayPlayer();
    if (!player) {
        std::cout << "NULL PLAYER for grappleweapon fire" << std::endl;
        return false;
    }
    // Each refusal comes before grappling and nextFireTime are set, so a failed throw costs no
    // delay.
    if (hook)
        return false;
    Game* game = gameplayGame();
    if (!game)
        return false;
    player->grappling = true;
    nextFireTime = now + delay;

    GrappleProjectile* head = new GrappleProjectile();
    head->makeRectangle(kHookSize, kHookSize, RGBAColour(255, 255, 255, 255));
    head->calculateBounds();
    head->setPosition(origin);
    head->solid = false;
    head->vel = direction * head->speed;
    if (GameBody* gameOwner = dynamic_cast<GameBody*>(owner))
        head->setOwner(gameOwner);
    head->gravitymultiplier = 0.0f;
    head->sweepBounds(lastTickSeconds());

    hook = head;
    head->launcher = this;
    player->hook = head;
    game->spawnBody(head);
    if (ISound* sound = gameplaySound())
        sound->playKeyAt(kLaunchSound, origin, 0);
    return true;
}

void GrappleWeapon::unfire(float)
{
    if (hook) {
        if (Game* game = gameplayGame())
            game->killBody(hook);
        // The killed hook may still wait for removal, so the link is cut now, after killBody has
        // used the pointer.
        forgetHook();
    }
    Player* player = gameplayPlayer();
    if (!player) {
        std::cout << "NULL PLAYER for grappleweapon unfire" << std::endl;
        return;
    }
    // Done even when no hook was out, so the player cannot stay in the grappling state.
    player->grappling = false;
    player->hook = nullptr;
}

void GrappleWeapon::resetDelay()
{
    // Hooks already deleted have set this pointer to null in their destructors, so no freed body
    // is read here.
    forgetHook();
    nextFireTime = 0.0f;
}

int GrappleWeapon::ammoAfterShot(int)
{
    return -1;
}
