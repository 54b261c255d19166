#pragma once
#include <string>

#include "gameplay/weapons/Projectile.h"

class TouchInfo;

// A bouncing grenade: walls, floors and doors only make it bounce; anything movable or alive
// sets it off, and otherwise its fuse does at the first think after its lifetime.
class GrenadeProjectile : public Projectile {
public:
    GrenadeProjectile();
    // Builds a factory prototype of that type name.
    explicit GrenadeProjectile(const std::string& typeName);

    ~GrenadeProjectile() override;
    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // A grenade brought back by a save game gets its trail again.
    void syncState() override;
    void attachTrails();
    // The fuse.
    void think(float dt) override;
    // Passes through the player.
    bool canCollideWith(Body* other) override;

    // No bounce sound before this game time.
    float nextBounceSoundTime;
};
