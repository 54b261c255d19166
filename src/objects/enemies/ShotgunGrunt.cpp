/*
 * Gives a grunt a shotgun and lets a table row for its level set pellet count and damage, while
 * delay and knockback stay the same.
 */
#include "objects/enemies/ShotgunGrunt.h"

namespace {

struct ShotgunLevel {
    int pellets;
    int damage;
};
const ShotgunLevel kLevels[5] = {{4, 5}, {5, 5}, {8, 5}, {10, 6}, {10, 10}};
const float kDelay = 800.0f;
const float kKnockback = 8.0f;

const char* const kImage = "data/images/shotgunenemy1.png";

} // namespace

ShotgunGrunt::ShotgunGrunt() : GunGrunt("shotgungrunt", new ShotgunWeapon(), 64.0f, standardHealth)
{
    gun().delay = kDelay;
    gun().knockback = kKnockback;
    // These two hold until setLevel finds a row, and equal the last row, 10 pellets at 10, not the
    // first, 4 at 5.
    gun().damage = 10;
    gun().numshots = 10;
    setTexture(kImage);
}

ShotgunGrunt::ShotgunGrunt(const std::string& typeName) : ShotgunGrunt()
{
    type = typeName;
}

Body* ShotgunGrunt::newInstance() const
{
    return new ShotgunGrunt();
}

void ShotgunGrunt::setLevel(int newLevel)
{
    level = newLevel;
    const int i = levelIndex(newLevel);
    if (i < 0)
        return;
    gun().delay = kDelay;
    gun().knockback = kKnockback;
    gun().numshots = kLevels[i].pellets;
    gun().damage = kLevels[i].damage;
    if (i == 0)
        setTexture(kImage);
}
