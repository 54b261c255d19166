#pragma once
#include <string>

#include "gameplay/weapons/Projectile.h"

class TouchInfo;

// Flies straight, unaffected by gravity, and explodes on the first solid, visible body (or
// clip volume) that is not its owner. No fuse.
class RocketProjectile : public Projectile {
public:
    RocketProjectile();
    // Builds a factory prototype of that type name.
    explicit RocketProjectile(const std::string& typeName);

    ~RocketProjectile() override;
    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
};

// What sets off a rocket or a plasma bolt: a solid body that is visible or a clip volume,
// and is not the projectile's owner.
bool strikesProjectile(Body* other, const GameBody* owner);
