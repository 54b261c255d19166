#pragma once
#include <string>

#include "gameplay/weapons/Projectile.h"

class TouchInfo;

// Flies straight, unaffected by gravity, and explodes on the first solid, visible body (or
// clip volume) that is not its owner or on its owner's side. No fuse.
class RocketProjectile : public Projectile {
public:
    RocketProjectile();
    // Builds a factory prototype of that type name.
    explicit RocketProjectile(const std::string& typeName);

    ~RocketProjectile() override;
    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // A rocket brought back by a save game gets its trails again.
    void syncState() override;

    // The smoke trail and the flames (the enemies' when it makes no flash).
    void attachTrails();
};

// What sets off a rocket or a plasma bolt: a solid body that is visible or a clip volume,
// and is neither the projectile's owner nor, for the player's side, one of that side.
bool strikesProjectile(Body* other, const GameBody* owner);
