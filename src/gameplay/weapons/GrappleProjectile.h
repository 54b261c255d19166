#pragma once
#include <string>

#include "gameplay/weapons/Projectile.h"

class GrappleWeapon;
class TouchInfo;

// The grappling hook's head: flies until it meets a solid, visible body other than the
// player, sticks there and, each time it thinks, pulls the player towards it. Never explodes.
class GrappleProjectile : public Projectile {
public:
    GrappleProjectile();

    ~GrappleProjectile() override;
    Body* newInstance() const override;
    // Sticks to the first solid, visible non-player body (or any "clip").
    void onTouch(TouchInfo* info) override;
    // Registers itself as the player's hook and pulls the player while stuck.
    void think(float dt) override;
    // Passes through the player.
    bool canCollideWith(Body* other) override;

    // Holding on to a wall: immovable and pulling.
    bool stuck;
    // Pull speed beyond 40 units from the hook; nearer it is 50.
    float pullSpeed;
    // The weapon that threw it, or null; its hook pointer is cleared when this goes, whoever
    // deletes it (a level unloaded with the hook out).
    GrappleWeapon* launcher;

    static constexpr float kNearDistance = 40.0f;
    static constexpr float kNearPullSpeed = 50.0f;
};
